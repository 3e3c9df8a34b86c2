#!/bin/bash
# Joins the N shard files of recordtable_array.sbatch into one table.
#
#   sbatch --dependency=afterok:ARRAYJOB recordtable_merge.sbatch OUT N
#
# Runs once every task of the array has succeeded; writes OUT and
# OUT.errors.csv, byte for byte what one run over the whole list writes,
# and refuses if a shard is missing. The shard files are left in place.
#SBATCH --job-name=recordtable-merge
#SBATCH --cpus-per-task=1
#SBATCH --output=recordtable-merge-%j.out
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: sbatch --dependency=afterok:ARRAYJOB $0 OUT N" >&2
  exit 2
fi
export RT_OUT=$1 RT_N=$2 RT_BASE=${1%.csv}

exec octave-cli --no-gui --quiet --no-history --eval "
  if (~isempty (getenv ('OSCSPECTRA_DIR'))), addpath (getenv ('OSCSPECTRA_DIR')); end
  n = str2double (getenv ('RT_N'));
  shards = arrayfun (@(k) sprintf ('%s.shard-%d-of-%d.csv', getenv ('RT_BASE'), k, n), ...
                     1:n, 'UniformOutput', false);
  recordtable_merge (getenv ('RT_OUT'), shards);"
