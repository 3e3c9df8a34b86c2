#!/bin/bash
# Submits a record set's spectra table to Slurm: an array of N shard tasks,
# then the merge, which waits for all of them (afterok) and is cancelled if
# one fails. Prints the two job ids.
#
#   bash recordtable_submit.sh LIST OUT N [sbatch options for both jobs...]
#
# e.g. bash recordtable_submit.sh records.txt spectra.csv 50 --partition=short
set -euo pipefail
if [ $# -lt 3 ]; then
  echo "usage: $0 LIST OUT N [sbatch options...]" >&2
  exit 2
fi
# A count given as digits, at least 1; leading zeros are dropped (03 is 3),
# so that the shards' names and the merge's agree.
count() {
  case $2 in
    '' | *[!0-9]*) echo "$0: $1 must be a whole number, at least 1, not '$2'" >&2; return 2 ;;
  esac
  if [ ${#2} -gt 9 ] || [ $((10#$2)) -lt 1 ]; then
    echo "$0: $1 must be a whole number from 1 to 999999999, not '$2'" >&2
    return 2
  fi
  echo $((10#$2))
}
here=$(cd "$(dirname "$0")" && pwd)
list=$1 out=$2
n=$(count N "$3") || exit 2
shift 3
array=$(sbatch --parsable --array="1-$n" "$@" "$here/recordtable_array.sbatch" "$list" "$out" "$n")
array=${array%%;*}
merge=$(sbatch --parsable --dependency="afterok:$array" --kill-on-invalid-dep=yes "$@" \
  "$here/recordtable_merge.sbatch" "$out" "$n")
echo "$array ${merge%%;*}"
