#!/bin/bash
# Joins the N shard files of recordtable_array.sbatch into one table.
#
#   sbatch --dependency=afterok:ARRAYJOB recordtable_merge.sbatch OUT N
#
# Runs once every task of the array has succeeded; writes OUT and
# OUT.errors.csv, byte for byte what one run over the whole list writes,
# and refuses if a shard is missing or damaged. The shard files are left in
# place. N is a whole number (03 is 3), as recordtable_array.sbatch takes it;
# the merge is oscspectra-table's (RESPONSEPEAKS_TABLE, as there). Records that
# failed do not fail the job: they are in OUT.errors.csv.
#SBATCH --job-name=recordtable-merge
#SBATCH --cpus-per-task=1
#SBATCH --output=recordtable-merge-%j.out
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: sbatch --dependency=afterok:ARRAYJOB $0 OUT N" >&2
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
RT_N=$(count N "$2") || exit 2
shards=()
for ((k = 1; k <= RT_N; k++)); do
  shards+=("${1%.csv}.shard-$k-of-$RT_N.csv")
done
status=0
"${RESPONSEPEAKS_TABLE:-oscspectra-table}" merge -- "$1" "${shards[@]}" || status=$?
# 1: merged, some records failed (they are in the errors file).
[ "$status" -eq 1 ] && status=0
exit "$status"
