#!/usr/bin/env bash
# Configures and builds everything into build/ (or $OSC_BUILD_DIR).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${OSC_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DOSC_WERROR=ON "$@" >/dev/null
cmake --build "$build" -j "$(nproc)"
