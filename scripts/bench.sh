#!/usr/bin/env bash
# Builds everything and runs the benchmarks (none of them runs under ctest):
# the roof, the sweep on each path and the time history (Google Benchmark),
# rotdpeaks against oscpeaks on the PEER pair, responsepeaks against oscpeaks,
# the plug-ins and readrecord through Octave, and, where the 32-bit Windows
# cross build and Wine are there, the sweep of the Windows build. The sweep
# benchmarks end with the table docs/speed.md shows. Extra
# arguments go to Google Benchmark, e.g. --benchmark_filter='sweep/typical|roof'.
# Pinning helps: taskset -c 3 bash scripts/bench.sh (see bench/README.md).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
OSC_PRESETS="windows default" bash "$root/scripts/build.sh" >/dev/null
build=${OSC_BUILD_DIR:-$root/build}

echo "== core (Google Benchmark)"
"$build/bench/sweep_bench" --benchmark_repetitions=5 "$@"

echo
echo "== rotdpeaks against one-component oscpeaks on the PEER pair"
"$build/bench/rotd_timing" "$root/../shared/data" || echo "(skipped: no PEER pair)"

echo
echo "== responsepeaks's five spectra against oscpeaks, every job and path"
"$build/bench/response_peaks_timing"

echo
echo "== the record readers against fread and one oscpeaks sweep"
"$build/bench/record_timing" "$root/../shared/data"

echo
echo "== the record-set engine on 2,000 PEER pairs against rotdpeaks alone"
"$build/bench/table_timing" "$root/../shared/data" || echo "(skipped: no PEER pairs)"

echo
echo "== through Octave"
octave-cli --no-gui --norc --quiet --no-history \
  --eval "addpath('$build/octave'); addpath('$root/bench/octave'); time_plugins(5);"

echo
echo "== readrecord through Octave"
octave-cli --no-gui --norc --quiet --no-history \
  --eval "addpath('$build/octave'); addpath('$root/bench/octave'); time_readrecord(5, '$root/../shared/data');"

# The cross build (build/windows) has the standard-clock timing as a 32-bit
# Windows program, with the Windows plug-ins' core.
exe=$build/windows/bench/sweep_timing.exe
if [ -f "$exe" ] && command -v wine >/dev/null; then
  echo
  echo "== 32-bit Windows build (mingw-w64, under Wine)"
  WINEDEBUG=-all wine "$exe"
fi
