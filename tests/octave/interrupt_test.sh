#!/usr/bin/env bash
# Ctrl-C during a long call, as a user at the prompt gives it: a real SIGINT
# sent to an interactive octave-cli while oscpeaks (an oscillator of about
# 10^9 substeps an interval: a minute of work) and then oscstep (a record of
# 5*10^7 samples, interrupted three times) run. Each call must end well before
# it would have ended by itself with Octave's usual interrupt (no output
# assigned, back at the prompt), leave no memory behind, and the calls that
# follow must give their exact results. Most of an oscstep call of that size
# is the host's own work (creating the outputs, then taking them over), which
# no interrupt can cut short; the signal comes at 40 % of an uninterrupted
# call and the prompt must be back by 80 %.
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
# Sends the call $1, then SIGINT once it has run for $2 seconds; prints the
# milliseconds from the signal until Octave took the next command.
interrupt() {
  send "$1; disp('NOT INTERRUPTED')"
  sleep "$2"
  local t0
  t0=$(now_ms)
  kill -INT "$pid"
  send "disp('BACK $3')"
  wait_for "BACK $3" 30 || fail "no prompt within 30 s of the interrupt of: $1"
  echo $(($(now_ms) - t0))
}

send "addpath('$plugins'); p = [0 1 0 1 0 1 0 1 0]; want = oscpeaks (1, [0.02 0.05], [0.5 1 2], p);"
send "q = sin (0.001 * (1:5e7)); [u0, v0, a0] = oscstep (0.01, 0.05, 1, q(1:5000));"
send "tic; [u, v, a] = oscstep (0.01, 0.05, 1, q); clear u v a; printf ('FULL %d\n', round (1000 * toc));"
send "rss = @() sscanf (regexp (fileread ('/proc/self/status'), 'VmRSS:\s*\d+', 'match', 'once')(7:end), '%d');"
send "before = rss (); disp ('READY')"
wait_for READY 60 || fail "octave did not start"

full=$(grep -oE 'FULL [0-9]+' "$work/out" | cut -d' ' -f2)
echo "oscstep on 5*10^7 samples takes ${full} ms uninterrupted"
took=$(interrupt "S = oscpeaks (1, 0.05, 1.0000001/(0.1*(2^31-1)), p)" 1 peaks) || exit 1
echo "oscpeaks came back ${took} ms after SIGINT"
at=$((full * 4 / 10))
for k in 1 2 3; do
  t=$(interrupt "[u, v, a] = oscstep (0.01, 0.05, 1, q)" "$(printf '%d.%03d' $((at / 1000)) $((at % 1000)))" "step$k") || exit 1
  echo "oscstep interrupted at ${at} ms came back ${t} ms later"
  [ $((at + t)) -lt $((full * 8 / 10)) ] || fail "oscstep took $t ms to stop"
done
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

[ "$took" -lt 5000 ] || fail "oscpeaks took $took ms to stop"
grep -q "NOT INTERRUPTED" "$work/out" && fail "a call ran to its end"
printed "ASSIGNED 0" || fail "an interrupted call assigned an output"
printed "GREW 0" || fail "memory grew by over 200 MB over three interrupted calls"
printed "EXACT 1" || fail "the calls after the interrupts differ"
grep -qi "error" "$work/out" && fail "octave reported an error"
[ "$status" -eq 0 ] || fail "octave exited with $status"
echo "passed"
