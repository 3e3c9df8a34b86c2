#!/bin/bash
# The record-set launchers of examples/ against one oscspectra-table run: the
# table and its errors file merged from shards must be the same bytes.
#
#   launchers_test.sh parallel   the shards run by GNU parallel on this machine
#   launchers_test.sh slurm      a one-node Slurm started here (munge, slurmctld
#                                and slurmd, their keys, configuration and state
#                                in a temporary folder), the job array and the
#                                dependent merge submitted with sbatch
#
# Environment: RESPONSEPEAKS_TABLE (the built program), OSC_SOURCE_DIR. Exits 77
# (skipped) where a tool is missing or, for slurm, where the daemons cannot
# start (not root). The daemons are always stopped.
set -euo pipefail
mode=${1:?usage: $0 parallel|slurm}
examples=${OSC_SOURCE_DIR:?}/examples
: "${RESPONSEPEAKS_TABLE:?}"
export RESPONSEPEAKS_TABLE
skip() { echo "skipped: $*"; exit 77; }

for tool in parallel awk; do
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

# A record set: pairs and single components in PEER files (in g) of two
# steps, names with a blank, a missing file and a pair of different lengths.
mkdir "$work/records" "$work/jobs"
cd "$work/records"
peer() {  # NAME SAMPLES STEP FREQUENCY PHASE
  awk -v n="$2" -v dt="$3" -v f="$4" -v ph="$5" 'BEGIN {
    print "PEER NGA STRONG MOTION DATABASE RECORD"; print "Launchers test record"
    print "ACCELERATION TIME SERIES IN UNITS OF G"
    printf "NPTS=%7d, DT=%9.4f SEC\n", n, dt
    for (k = 0; k < n; k++) {
      t = k * dt
      printf " %24.16E", sin(6.283185307179586 * f * t + ph) * exp(-0.3 * t)
      if (k % 5 == 4 || k == n - 1) printf "\n"
    }
  }' >"$1"
}
{
  echo '# records for the launchers test'
  for k in $(seq 1 10); do
    dt=0.0$((1 + k % 2))
    for c in 1 2; do
      peer "rec $(printf %02d "$k")_$c.AT2" $((600 + 17 * k)) "$dt" "$(awk -v k="$k" -v c="$c" 'BEGIN { print 0.5 + 0.3 * k + c }')" "$c"
    done
    if [ $((k % 3)) -eq 0 ]; then
      printf '"rec %02d_1.AT2"\n' "$k"
    else
      printf '"rec %02d_1.AT2" "rec %02d_2.AT2"\n' "$k" "$k"
    fi
  done
  printf 'missing.AT2\n"rec 01_1.AT2" "rec 02_1.AT2"\n'
} >list.txt
status=0
"$RESPONSEPEAKS_TABLE" --workers 1 -- "$work/records/list.txt" ../one.csv || status=$?
[ "$status" -eq 1 ] || { echo "the whole run ended $status, not 1 (some records fail)"; exit 1; }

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
  # cleanly: no shard file and no temporary file left in its folder.
  mkdir "$work/term"
  for _ in $(seq 40000); do echo '"rec 01_1.AT2" "rec 01_2.AT2"'; done >"$work/records/long.txt"
  (cd "$work/term" && exec bash "$examples/recordtable_array.sbatch" "$work/records/long.txt" \
     "$work/term/long.csv" 1 1 >"$work/term.log" 2>&1) &
  task=$!
  sleep 3
  kill -0 "$task" 2>/dev/null || { echo "the long task ended before the signal"; cat "$work/term.log"; exit 1; }
  kill -TERM "$task"
  status=0
  wait "$task" || status=$?
  [ "$status" -ne 0 ] || { echo "the terminated task exited 0"; exit 1; }
  grep -q "stopped; .*long.shard-1-of-1.csv was left as it was" "$work/term.log" \
    || { echo "the task did not stop cleanly"; cat "$work/term.log"; exit 1; }
  [ -z "$(ls -A "$work/term")" ] || { echo "SIGTERM left files"; ls -A "$work/term"; exit 1; }
  echo "counts with leading zeros merge, bad counts are refused, SIGTERM leaves no file"
fi
