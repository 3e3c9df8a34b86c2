#!/bin/bash
# oscspectra-table: exit codes and usage errors (a table of cases), the
# same files on one and on all threads and as merged shards, and SIGINT and
# SIGTERM leaving the previous files, no temporary one, and status 128+N.
#
#   table_program_test.sh PROGRAM
set -euo pipefail
prog=${1:?usage: $0 PROGRAM}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Records in PEER's format, in g: a few decaying harmonics.
peer() {  # NAME SAMPLES SEED
  awk -v n="$2" -v seed="$3" 'BEGIN {
    print "PEER NGA STRONG MOTION DATABASE RECORD"; print "Test record"
    print "ACCELERATION TIME SERIES IN UNITS OF G"
    printf "NPTS=%7d, DT=%9.4f SEC\n", n, 0.01
    for (k = 0; k < n; k++) {
      t = k * 0.01
      x = 0.2 * sin(6.2831853 * (1 + seed % 5) * t + seed) * exp(-0.3 * t)
      printf " %24.16E", x
      if (k % 5 == 4 || k == n - 1) printf "\n"
    }
  }' >"$1"
}
for k in 1 2 3 4 5 6; do
  peer "a$k.AT2" $((300 + 40 * k)) "$k"
  peer "b$k.AT2" $((300 + 40 * k)) $((k + 7))
done
printf 'a1.AT2 b1.AT2\na2.AT2\n# a comment\na3.AT2 b3.AT2\nmissing.AT2\na4.AT2 b4.AT2\na5.AT2\na6.AT2 b6.AT2\n' >list.txt
printf 'a1.AT2 b1.AT2\na2.AT2\n' >good.txt

fail() { echo "FAILED: $*"; exit 1; }

# Each case: the status wanted, a pattern its standard error must hold
# ('' for none), then the arguments.
cases=(
  "0|^$|good.txt t0.csv"
  "1|^$|list.txt t1.csv"
  "0|^$|good.txt t2.csv --periods 0.1,1 --damping=0.02,0.05 --percentiles 50 --units cm/s^2 --workers 2"
  "0|^$|good.txt t3.csv --shard 1/2"
  "2|usage: oscspectra-table LIST OUT|"
  "2|give the list and the output file|list.txt"
  "2|give the list and the output file|list.txt a.csv b.csv"
  "2|unknown option '--speed'|list.txt t.csv --speed 3"
  "2|unknown option '-x'|list.txt t.csv -x"
  "2|--periods needs a value|list.txt t.csv --periods"
  "2|--periods: '0.1 ' is not a number|list.txt t.csv --periods 0.1\ ,1"
  "2|--damping: '' is not a number|list.txt t.csv --damping 0.05,,0.1"
  "2|--workers: '0' is not a whole number from 1|list.txt t.csv --workers 0"
  "2|--workers: '2x' is not a whole number from 1|list.txt t.csv --workers 2x"
  "2|--shard: '3' is not K/N|list.txt t.csv --shard 3"
  "2|--shard: 3/2 is not one of 1/N to N/N|list.txt t.csv --shard 3/2"
  "2|--shard: '0' is not a whole number|list.txt t.csv --shard 0/2"
  "2|oscspectra-table: Periods must be|list.txt t.csv --periods -1"
  "2|oscspectra-table: Damping repeats a damping ratio|list.txt t.csv --damping 0.05,0.05"
  "2|oscspectra-table: Units|list.txt t.csv --units furlongs"
  "2|oscspectra-table: cannot open the list nolist.txt|nolist.txt t.csv"
  "2|oscspectra-table: writing list.txt would replace list.txt, the list.|list.txt list.txt"
  "2|oscspectra-table: writing a2.AT2 would replace a2.AT2, a record of the list \(line 2\).|list.txt a2.AT2"
  "2|oscspectra-table: the output \. is a folder|list.txt ."
  "2|its folder nowhere does not exist|list.txt nowhere/t.csv"
  "2|merge needs OUT and at least one SHARD|merge m.csv"
  "2|merge takes no option|merge m.csv t3.csv --workers 2"
  "2|oscspectra-table: shard 2 of 2 is missing.|merge m.csv t3.csv"
  "2|oscspectra-table: good.txt is not a shard file of recordtable.|merge m.csv good.txt"
)
for c in "${cases[@]}"; do
  IFS='|' read -r want pattern args <<<"$c"
  eval "set -- $args"
  status=0
  "$prog" "$@" >out.log 2>err.log || status=$?
  [ "$status" -eq "$want" ] || { cat err.log; fail "'$args': status $status, not $want"; }
  if [ "$pattern" = '^$' ]; then
    [ ! -s err.log ] || { cat err.log; fail "'$args' wrote to standard error"; }
    grep -q "^oscspectra-table: .* written to" out.log || fail "'$args': no summary on standard output"
  else
    grep -Eq -e "$pattern" err.log || { cat err.log; fail "'$args': standard error lacks '$pattern'"; }
    [ ! -s out.log ] || fail "'$args' wrote to standard output"
  fi
done
[ ! -e m.csv ] && [ ! -e nowhere ] || fail "a refused run wrote"
"$prog" --help | grep -q "^Exit status: 0 done; 1" || fail "--help"
"$prog" good.txt --help >/dev/null || fail "--help after an argument"
"$prog" --version | grep -Eq '^oscspectra-table [0-9]' || fail "--version"

# The same files on one thread, on all, and as merged shards.
"$prog" list.txt one.csv --workers 1 >/dev/null || [ $? -eq 1 ]
"$prog" list.txt all.csv >/dev/null || [ $? -eq 1 ]
for k in 3 1 2; do "$prog" list.txt "s$k.csv" --shard "$k/3" >/dev/null || [ $? -eq 1 ]; done
"$prog" merge merged.csv s1.csv s2.csv s3.csv >merge.log || [ $? -eq 1 ]
grep -q "^oscspectra-table: 3 shards, 7 records, 6 written to merged.csv, 1 failed" merge.log \
  || { cat merge.log; fail "the merge's summary"; }
for f in all.csv merged.csv; do
  cmp one.csv "$f" && cmp one.csv.errors.csv "$f.errors.csv" || fail "$f differs from one.csv"
done

# A stop: SIGINT and SIGTERM leave the previous files and no temporary one.
for _ in $(seq 3000); do echo "a6.AT2 b6.AT2"; done >long.txt
echo previous >long.csv
echo "its errors" >long.csv.errors.csv
for signal in INT TERM; do
  "$prog" long.txt long.csv --workers 1 --damping 0.01,0.02,0.03,0.05,0.07,0.1 >/dev/null 2>stop.log &
  pid=$!
  sleep 0.5
  kill -0 "$pid" 2>/dev/null || fail "the long run ended before SIG$signal"
  kill -"$signal" "$pid"
  status=0
  wait "$pid" || status=$?
  want=$((128 + $(kill -l "$signal")))
  [ "$status" -eq "$want" ] || { cat stop.log; fail "SIG$signal: status $status, not $want"; }
  grep -q "oscspectra-table: stopped; long.csv was left as it was." stop.log || { cat stop.log; fail "SIG$signal's message"; }
  [ "$(cat long.csv)" = previous ] && [ "$(cat long.csv.errors.csv)" = "its errors" ] \
    || fail "SIG$signal changed the previous files"
  [ -z "$(ls -A | grep '\.tmp$')" ] || fail "SIG$signal left a temporary file"
done
echo "oscspectra-table: ${#cases[@]} cases of usage and exit status, the same files every way, stops clean"
