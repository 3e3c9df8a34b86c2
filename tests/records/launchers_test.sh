#!/bin/bash
# The record-set launchers of examples/ against one recordtable run: the
# table and its errors file merged from shards must be the same bytes.
#
#   launchers_test.sh parallel   the shards run by GNU parallel on this machine
#   launchers_test.sh slurm      a one-node Slurm started here (munge, slurmctld
#                                and slurmd, their keys, configuration and state
#                                in a temporary folder), the job array and the
#                                dependent merge submitted with sbatch
#
# Environment: OSCSPECTRA_DIR (the built plug-ins and user functions),
# OSC_SOURCE_DIR. Exits 77 (skipped) where a tool is missing or, for slurm,
# where the daemons cannot start (not root). The daemons are always stopped.
set -euo pipefail
mode=${1:?usage: $0 parallel|slurm}
examples=${OSC_SOURCE_DIR:?}/examples
: "${OSCSPECTRA_DIR:?}"
export OSCSPECTRA_DIR
skip() { echo "skipped: $*"; exit 77; }

for tool in octave-cli parallel; do
  command -v "$tool" >/dev/null || skip "$tool not found"
done
if [ "$mode" = slurm ]; then
  [ "$(id -u)" -eq 0 ] || skip "the Slurm daemons need root"
  for tool in munged mungekey slurmctld slurmd sbatch squeue scontrol sinfo; do
    command -v "$tool" >/dev/null || skip "$tool not found (Debian's slurm-wlm and munge)"
  done
fi

work=$(mktemp -d)
pids=()
stop() {
  status=$?
  if [ "$mode" = slurm ] && [ -n "${SLURM_CONF:-}" ]; then
    scancel --quiet --user=root 2>/dev/null || true
  fi
  # The daemons, last started first, each by its own process id.
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
  done
  for pid in "${pids[@]}"; do
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
  done
  if [ "$status" -ne 0 ]; then
    for log in "$work"/*.log "$work"/jobs/*.out; do
      [ -f "$log" ] && { echo "--- $log"; tail -n 30 "$log"; }
    done
  fi
  rm -rf "$work"
  exit "$status"
}
trap stop EXIT
trap "exit 143" TERM INT HUP

# A record set: pairs and single components in two-column text files, a
# name with a blank, a missing file and a pair of different steps.
mkdir "$work/records" "$work/jobs"
cd "$work/records"
octave-cli --no-gui --norc --quiet --no-history --eval "
  addpath (getenv ('OSCSPECTRA_DIR'));
  fid = fopen ('list.txt', 'w');
  fprintf (fid, '# records for the launchers test\n');
  for k = 1:10
    dt = 0.01 * (1 + mod (k, 2));
    t = (0:599 + 17 * k) * dt;
    for c = 1:2
      p = sin (2 * pi * (0.5 + 0.3 * k + c) * t + c) .* exp (-0.3 * t);
      name = sprintf ('rec %02d_%d.txt', k, c);
      out = fopen (name, 'w');
      fprintf (out, '%.4f %.17g\n', [t; p]);
      fclose (out);
    end
    if (mod (k, 3) == 0)
      fprintf (fid, '\"rec %02d_1.txt\"\n', k);
    else
      fprintf (fid, '\"rec %02d_1.txt\" \"rec %02d_2.txt\"\n', k, k);
    end
  end
  fprintf (fid, 'missing.txt\n\"rec 01_1.txt\" \"rec 02_1.txt\"\n');
  fclose (fid);
  recordtable (fullfile (pwd, 'list.txt'), '../one.csv', 'Workers', 1);"

n=3
case "$mode" in
parallel)
  bash "$examples/recordtable_parallel.sh" "$work/records/list.txt" "$work/merged.csv" "$n" 2
  ;;
slurm)
  # A one-node cluster of this machine, on ports of its own.
  port() {
    local p
    while :; do
      p=$((20000 + RANDOM % 40000))
      (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null || { echo "$p"; return; }
    done
  }
  node=$(hostname -s)
  mkdir -m 700 "$work/munge" "$work/state" "$work/spool"
  mungekey --create --keyfile="$work/munge/munge.key" 2>"$work/mungekey.log" \
    || skip "mungekey cannot make a key"
  munged --foreground --force --key-file="$work/munge/munge.key" \
    --socket="$work/munge/munge.sock" --pid-file="$work/munge/munged.pid" \
    --seed-file="$work/munge/munge.seed" --log-file="$work/munged.log" >>"$work/munged.out.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do [ -S "$work/munge/munge.sock" ] && break; sleep 0.1; done
  [ -S "$work/munge/munge.sock" ] || skip "munged did not start (see its log)"

  export SLURM_CONF=$work/slurm.conf
  cat >"$SLURM_CONF" <<CONF
ClusterName=recordtable
SlurmctldHost=$node(127.0.0.1)
SlurmctldPort=$(port)
SlurmdPort=$(port)
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$work/munge/munge.sock
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
MpiDefault=none
SchedulerType=sched/backfill
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
ReturnToService=2
MinJobAge=600
NodeName=$node NodeAddr=127.0.0.1 CPUs=$(nproc) State=UNKNOWN
PartitionName=test Nodes=$node Default=YES MaxTime=INFINITE State=UP
CONF
  slurmctld -D -c -f "$SLURM_CONF" >>"$work/slurmctld.log" 2>&1 &
  pids+=($!)
  slurmd -D -f "$SLURM_CONF" -N "$node" >>"$work/slurmd.log" 2>&1 &
  pids+=($!)
  ready=
  for _ in $(seq 60); do
    state=$(sinfo -h -n "$node" -o %T 2>/dev/null || true)
    case "$state" in idle*|mix*|alloc*) ready=1; break ;; esac
    sleep 0.5
  done
  [ -n "$ready" ] || skip "the Slurm daemons did not start (node state '${state:-none}')"

  cd "$work/jobs"
  read -r array merge < <(bash "$examples/recordtable_submit.sh" \
    "$work/records/list.txt" "$work/merged.csv" "$n" --chdir="$work/jobs")
  echo "submitted array job $array and merge job $merge"
  for _ in $(seq 240); do
    [ -z "$(squeue -h -j "$array,$merge" 2>/dev/null)" ] && break
    sleep 0.5
  done
  for job in $array $merge; do
    scontrol show job "$job" | grep -o 'JobId=[0-9]* \|JobState=[A-Z]*' | paste -sd' '
  done
  state=$(scontrol show job "$merge" | grep -o 'JobState=[A-Z]*')
  [ "$state" = JobState=COMPLETED ] || { echo "the merge job ended $state"; exit 1; }
  ;;
*)
  echo "unknown mode $mode" >&2
  exit 2
  ;;
esac

for suffix in "" .errors.csv; do
  cmp "$work/one.csv$suffix" "$work/merged.csv$suffix"
done
rows=$(($(wc -l <"$work/one.csv") - 1))
failed=$(($(wc -l <"$work/one.csv.errors.csv") - 1))
[ "$rows" -gt 0 ] && [ "$failed" -ge 2 ] || { echo "unexpected table: $rows rows, $failed failed"; exit 1; }
echo "the $mode launcher's merged table equals one run: $rows rows, $failed records failed"

if [ "$mode" = parallel ]; then
  # N with a leading zero names the shards as the merge looks for them.
  bash "$examples/recordtable_parallel.sh" "$work/records/list.txt" "$work/zero.csv" 03 2
  for suffix in "" .errors.csv; do
    cmp "$work/one.csv$suffix" "$work/zero.csv$suffix"
  done
  ls "$work"/zero.shard-3-of-3.csv >/dev/null
  # A count that is no whole number from 1 is refused before any shard runs.
  for bad in 0 00 -1 3x "" 1.5 " 3"; do
    status=0
    bash "$examples/recordtable_parallel.sh" "$work/records/list.txt" "$work/bad.csv" "$bad" 2 \
      2>"$work/bad.log" || status=$?
    [ "$status" -eq 2 ] && grep -q "N must be a whole number" "$work/bad.log" \
      || { echo "N='$bad' was not refused (status $status)"; cat "$work/bad.log"; exit 1; }
  done
  [ -z "$(ls "$work" | grep '^bad')" ] || [ "$(ls "$work" | grep '^bad')" = bad.log ] \
    || { echo "a refused count wrote files"; ls "$work"; exit 1; }
  # SIGTERM, as Slurm sends it at a time limit or on scancel, stops a task
  # without an octave-workspace file in its working folder.
  mkdir "$work/term"
  for _ in $(seq 4000); do echo '"rec 01_1.txt" "rec 01_2.txt"'; done >"$work/records/long.txt"
  (cd "$work/term" && exec bash "$examples/recordtable_array.sbatch" "$work/records/long.txt" \
     "$work/term/long.csv" 1 1 >"$work/term.log" 2>&1) &
  task=$!
  sleep 3
  kill -0 "$task" 2>/dev/null || { echo "the long task ended before the signal"; cat "$work/term.log"; exit 1; }
  kill -TERM "$task"
  status=0
  wait "$task" || status=$?
  [ "$status" -ne 0 ] || { echo "the terminated task exited 0"; exit 1; }
  [ ! -e "$work/term/octave-workspace" ] || { echo "SIGTERM left octave-workspace"; exit 1; }
  [ ! -e "$work/term/long.shard-1-of-1.csv" ] || { echo "SIGTERM left a shard file"; exit 1; }
  echo "counts with leading zeros merge, bad counts are refused, SIGTERM leaves no workspace"
fi
