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
# Octave must find recordtable and the plug-ins: set OSCSPECTRA_DIR to the
# folder that holds them (build/octave of a build), or put it on Octave's
# path in ~/.octaverc. sbatch passes the submitting shell's environment on.
# With --cpus-per-task=C, each task computes C records at a time (Octave's
# parallel package is then needed on the nodes). N and K are whole numbers
# (03 is 3); a SIGTERM (a time limit, scancel) stops Octave without its
# octave-workspace file.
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
export RT_LIST=$1 RT_N RT_K
export RT_SHARD=${2%.csv}.shard-$RT_K-of-$RT_N.csv
export RT_WORKERS=${SLURM_CPUS_PER_TASK:-1}

exec octave-cli --no-gui --quiet --no-history --eval "
  crash_dumps_octave_core (false); sighup_dumps_octave_core (false); sigterm_dumps_octave_core (false);
  if (~isempty (getenv ('OSCSPECTRA_DIR'))), addpath (getenv ('OSCSPECTRA_DIR')); end
  k = str2double (getenv ('RT_K'));  n = str2double (getenv ('RT_N'));
  recordtable (getenv ('RT_LIST'), getenv ('RT_SHARD'), 'Shard', [k n], ...
               'Workers', str2double (getenv ('RT_WORKERS')));"
