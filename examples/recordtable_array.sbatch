#!/bin/bash
# One shard of a record set's spectra table: task k of a Slurm job array.
#
#   sbatch --array=1-N recordtable_array.sbatch LIST OUT N
#
# Task k (SLURM_ARRAY_TASK_ID) computes the records k, k+N, k+2N, ... of the
# list LIST into OUT's shard file (OUT without .csv, then .shard-K-of-N.csv,
# with its .errors.csv beside it); recordtable_merge.sbatch joins the N
# shards into OUT once all have finished. N is given, not read from the
# array, so that one failed task can be run again alone (--array=K).
# Outside Slurm, a fourth argument gives K (recordtable_parallel.sh does).
#
# The work is oscspectra-table's (no Octave on the nodes): set
# RESPONSEPEAKS_TABLE to the program (build/bin/oscspectra-table of a build)
# where it is not on the PATH (cmake --install puts it in PREFIX/bin).
# sbatch passes the submitting shell's environment on. With
# --cpus-per-task=C, each task computes on C threads. Extra options for
# every task (--periods, --damping, --units, ...) go in RESPONSEPEAKS_OPTIONS.
# N and K are whole numbers (03 is 3). Records that fail are listed in the
# shard's errors file and the task still succeeds (status 0), so that the
# merge runs; a SIGTERM (a time limit, scancel) stops the task, leaving no
# shard file.
#SBATCH --job-name=recordtable
#SBATCH --cpus-per-task=1
#SBATCH --output=recordtable-%A_%a.out
set -euo pipefail

if [ $# -lt 3 ]; then
  echo "usage: sbatch --array=1-N $0 LIST OUT N" >&2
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
RT_N=$(count N "$3") || exit 2
RT_K=$(count K "${4:-${SLURM_ARRAY_TASK_ID:?not a task of a job array: sbatch --array=1-N}}") || exit 2
if [ "$RT_K" -gt "$RT_N" ]; then
  echo "$0: the task $RT_K is not one of 1 to $RT_N" >&2
  exit 2
fi
shard=${2%.csv}.shard-$RT_K-of-$RT_N.csv
# RESPONSEPEAKS_OPTIONS split at blanks into words (never expanded as patterns).
read -r -a options <<<"${RESPONSEPEAKS_OPTIONS:-}"
# (After --, a name that begins with - is a name.)
"${RESPONSEPEAKS_TABLE:-oscspectra-table}" --shard "$RT_K/$RT_N" --workers "${SLURM_CPUS_PER_TASK:-1}" \
  ${options[@]+"${options[@]}"} -- "$1" "$shard" &
task=$!
# A signal to this script is the program's too (it stops cleanly on either).
trap 'kill -TERM "$task" 2>/dev/null' TERM
trap 'kill -INT "$task" 2>/dev/null' INT
status=0
wait "$task" || status=$?
while kill -0 "$task" 2>/dev/null; do
  status=0
  wait "$task" || status=$?
done
# 1: done, some records failed (they are in the errors file).
[ "$status" -eq 1 ] && status=0
exit "$status"
