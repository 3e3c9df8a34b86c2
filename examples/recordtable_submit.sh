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
here=$(cd "$(dirname "$0")" && pwd)
list=$1 out=$2 n=$3
shift 3
array=$(sbatch --parsable --array="1-$n" "$@" "$here/recordtable_array.sbatch" "$list" "$out" "$n")
array=${array%%;*}
merge=$(sbatch --parsable --dependency="afterok:$array" --kill-on-invalid-dep=yes "$@" \
  "$here/recordtable_merge.sbatch" "$out" "$n")
echo "$array ${merge%%;*}"
