#!/usr/bin/env bash
# Installs what is missing, builds the plug-ins and runs the demo in Octave.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" >/dev/null
build=${OSC_BUILD_DIR:-$root/build}
octave-cli --no-gui --norc --quiet --no-history \
  --eval "addpath('$build/octave'); addpath('$root/examples'); oscillator_example();"
