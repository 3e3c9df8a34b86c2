#!/usr/bin/env bash
# Builds everything and runs the benchmarks (none of them runs under ctest):
# the sweep on each path and the time history (Google Benchmark), the
# plug-ins through Octave, and, where mingw-w64 and Wine are installed, the
# sweep of a 32-bit Windows build. Extra arguments go to Google Benchmark,
# e.g. --benchmark_filter=sweep/typical. Pinning helps: taskset -c 3 bash scripts/bench.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" >/dev/null
build=${OSC_BUILD_DIR:-$root/build}

echo "== core (Google Benchmark)"
"$build/bench/sweep_bench" --benchmark_repetitions=5 "$@"

echo
echo "== through Octave"
octave-cli --no-gui --norc --quiet --no-history \
  --eval "addpath('$build/octave'); addpath('$build/bench/octave'); addpath('$root/bench/octave'); time_plugins(5);"

if command -v i686-w64-mingw32-g++ >/dev/null && command -v wine >/dev/null; then
  echo
  echo "== 32-bit Windows build (mingw-w64, under Wine)"
  exe=$build/bench/sweep_timing_win32.exe
  # The core files of the 32-bit build: everything but the x86-64 kernels.
  core=()
  for f in peak_response_sweep step_coefficients substep_count grouped_sweep sweep_dispatch \
           sweep_kernel_sse2; do
    core+=("$root/core/$f.cpp")
  done
  i686-w64-mingw32-g++ -std=c++17 -O3 -msse2 -mfpmath=sse -ffp-contract=off -fno-fast-math -static \
    -I"$root/core" -I"$root/tests/core" -I"$root/bench" "$root/bench/sweep_timing.cpp" "${core[@]}" \
    -o "$exe"
  WINEDEBUG=-all wine "$exe"
fi
