#!/bin/bash
# The same N shards as the Slurm job array, run on this machine by GNU
# parallel (JOBS at a time, default one per core), then merged.
#
#   bash recordtable_parallel.sh LIST OUT N [JOBS]
#
# Writes the shard files beside OUT, then OUT and OUT.errors.csv: the same
# bytes as one recordtable run over the whole list (oscspectra-table's; set
# RESPONSEPEAKS_TABLE to the program where it is not on the PATH). A shard that
# fails stops the run before the merge (its message is on standard error);
# records that fail are listed in OUT.errors.csv and stop nothing.
set -euo pipefail
if [ $# -lt 3 ]; then
  echo "usage: $0 LIST OUT N [JOBS]" >&2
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
jobs=$(count JOBS "${4:-$(nproc)}") || exit 2
parallel --will-cite --quote --halt now,fail=1 --jobs "$jobs" \
  bash "$here/recordtable_array.sbatch" "$list" "$out" "$n" {} ::: $(seq 1 "$n")
bash "$here/recordtable_merge.sbatch" "$out" "$n"
