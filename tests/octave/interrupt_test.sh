#!/usr/bin/env bash
# Ctrl-C during a long call, as a user at the prompt gives it: a real SIGINT
# sent to an interactive octave-cli while oscpeaks (an oscillator of about
# 10^9 substeps an interval: a minute of work) and then oscstep (a record of
# 5*10^7 samples, interrupted three times) run. Each call must end within
# moments with Octave's usual interrupt (no output assigned, back at the
# prompt), leave no memory behind, and the calls that follow must give their
# exact results. An oscstep call of that size is mostly the host's own work
# (creating and zeroing the outputs, 1 s; taking them over afterwards, 1 s),
# which no interrupt cuts short, around 0.75 s of stepping; its signal is
# sent once the stepping is under way, seen as Octave's resident memory
# having grown by the outputs' 1.2 GB. Then recordtable over a list of 4000
# records on one worker (a minute of work), interrupted after a second: it
# must stop as quickly, leave the previous table and errors file as they
# were and no temporary file, and a run after it must write its table.
#   interrupt_test.sh OCTAVE_CLI PLUGIN_DIR
set -u
octave=$1
plugins=$2
work=$(mktemp -d)
pid=
cleanup() {
  exec 3>&- 2>/dev/null
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
# Also called inside $(...): everything goes to stderr.
fail() {
  {
    echo "FAIL: $*"
    kill -0 "$pid" 2>/dev/null || echo "(octave is no longer running)"
    echo "--- octave's output:"
    cat "$work/out"
  } >&2
  exit 1
}

mkfifo "$work/in"
"$octave" --no-gui --norc --quiet --no-history --interactive <"$work/in" >"$work/out" 2>&1 &
pid=$!
exec 3>"$work/in"
send() { printf '%s\n' "$1" >&3; }
# Whether Octave has printed the line $1 (after its prompt, if any).
printed() { grep -qE "(^|> )$1\$" "$work/out"; }
# Waits until Octave has printed the line $1, at most $2 seconds.
wait_for() {
  local deadline=$((SECONDS + $2))
  until printed "$1"; do
    [ $SECONDS -lt $deadline ] || return 1
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.02
  done
}
now_ms() { date +%s%3N; }
rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0; }
# Waits until Octave's resident memory exceeds $1 kB, at most 60 seconds.
wait_for_rss() {
  local deadline=$((SECONDS + 60))
  until [ "$(rss_kb)" -gt "$1" ]; do
    [ $SECONDS -lt $deadline ] || return 1
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.005
  done
}
# Sends the call $1, then SIGINT once "$2" has succeeded; prints the
# milliseconds from the signal until Octave took the next command.
interrupt() {
  send "$1; disp('NOT INTERRUPTED')"
  eval "$2" || fail "the call never got under way: $1"
  local t0
  t0=$(now_ms)
  kill -INT "$pid"
  send "disp('BACK $3')"
  wait_for "BACK $3" 30 || fail "no prompt within 30 s of the interrupt of: $1"
  echo $(($(now_ms) - t0))
}

send "addpath('$plugins'); p = [0 1 0 1 0 1 0 1 0]; want = oscpeaks (1, [0.02 0.05], [0.5 1 2], p);"
send "q = sin (0.001 * (1:5e7)); [u0, v0, a0] = oscstep (0.01, 0.05, 1, q(1:5000));"
send "rss = @() sscanf (regexp (fileread ('/proc/self/status'), 'VmRSS:\s*\d+', 'match', 'once')(7:end), '%d');"
send "before = rss (); disp ('READY')"
wait_for READY 60 || fail "octave did not start"

took=$(interrupt "S = oscpeaks (1, 0.05, 1.0000001/(0.1*(2^31-1)), p)" "sleep 1" peaks) || exit 1
echo "oscpeaks came back ${took} ms after SIGINT"
[ "$took" -lt 1000 ] || fail "oscpeaks took $took ms to stop"
for k in 1 2 3; do
  base=$(rss_kb)
  t=$(interrupt "[u, v, a] = oscstep (0.01, 0.05, 1, q)" "wait_for_rss $((base + 1150000))" "step$k") || exit 1
  echo "oscstep came back ${t} ms after SIGINT"
  [ "$t" -lt 1000 ] || fail "oscstep took $t ms to stop"
done
send "f = fopen ('$work/r.txt', 'w'); fprintf (f, '%.2f %.17g\\n', [(0:19999) * 0.01; sin(0.05 * (1:20000))]); fclose (f);"
send "f = fopen ('$work/list.txt', 'w'); fprintf (f, 'r.txt\\n'); fclose (f);"
send "o = {'Damping', [0.02 0.05], 'Workers', 1, 'RecordUnits', 'g'};"
send "evalc ('recordtable (''$work/list.txt'', ''$work/t.csv'', ''Periods'', 1, o{:})'); disp ('FIRST TABLE')"
wait_for "FIRST TABLE" 60 || fail "the first recordtable run did not finish"
cp "$work/t.csv" "$work/t.before"
cp "$work/t.csv.errors.csv" "$work/e.before"
send "f = fopen ('$work/list.txt', 'w'); fprintf (f, '%s\\n', repmat ({'r.txt'}, 1, 4000){:}); fclose (f); disp ('LONG LIST')"
wait_for "LONG LIST" 30 || fail "the long list was not written"
took=$(interrupt "recordtable ('$work/list.txt', '$work/t.csv', o{:})" "sleep 1" table) || exit 1
echo "recordtable came back ${took} ms after SIGINT"
[ "$took" -lt 1500 ] || fail "recordtable took $took ms to stop"
cmp -s "$work/t.csv" "$work/t.before" || fail "the interrupted run changed the previous table"
cmp -s "$work/t.csv.errors.csv" "$work/e.before" || fail "the interrupted run changed the previous errors file"
ls -A "$work" | grep -q '\.tmp' && fail "the interrupted run left a temporary file: $(ls -A "$work")"
send "printf ('ASSIGNED %d\n', exist ('S') + exist ('u') + exist ('v') + exist ('a'));"
send "printf ('GREW %d\n', rss () - before > 200e3);"
send "[u, v, a] = oscstep (0.01, 0.05, 1, q(1:5000));"
send "printf ('EXACT %d\n', isequal (oscpeaks (1, [0.02 0.05], [0.5 1 2], p), want) && isequal ([u; v; a], [u0; v0; a0]));"
send "exit (0)"
exec 3>&-
deadline=$((SECONDS + 30))
while kill -0 "$pid" 2>/dev/null; do
  [ $SECONDS -lt $deadline ] || fail "octave did not exit"
  sleep 0.05
done
wait "$pid"
status=$?
pid=

grep -q "NOT INTERRUPTED" "$work/out" && fail "a call ran to its end"
printed "ASSIGNED 0" || fail "an interrupted call assigned an output"
printed "GREW 0" || fail "memory grew by over 200 MB over three interrupted calls"
printed "EXACT 1" || fail "the calls after the interrupts differ"
grep -qi "error" "$work/out" && fail "octave reported an error"
[ "$status" -eq 0 ] || fail "octave exited with $status"
echo "passed"
