#!/bin/bash
# The same N shards as the Slurm job array, run on this machine by GNU
# parallel (JOBS at a time, default one per core), then merged.
#
#   bash recordtable_parallel.sh LIST OUT N [JOBS]
#
# Writes the shard files beside OUT, then OUT and OUT.errors.csv: the same
# bytes as one recordtable run over the whole list. A shard that fails stops
# the run before the merge (its message is on standard error).
set -euo pipefail
if [ $# -lt 3 ]; then
  echo "usage: $0 LIST OUT N [JOBS]" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
list=$1 out=$2 n=$3 jobs=${4:-$(nproc)}
parallel --will-cite --quote --halt now,fail=1 --jobs "$jobs" \
  bash "$here/recordtable_array.sbatch" "$list" "$out" "$n" {} ::: $(seq 1 "$n")
bash "$here/recordtable_merge.sbatch" "$out" "$n"
