#!/usr/bin/env bash
# Installs what is missing, builds the plug-ins and runs the demo in Octave:
#   bash scripts/demo.sh              the built-in synthetic ground motion
#   bash scripts/demo.sh FILE         a PEER .AT2 file or two-column text (time, sample)
#   bash scripts/demo.sh FILE STEP    one-column text (one sample a line) and its step
# Prints a short table and writes the picture to build/demo.png (or
# $OSC_BUILD_DIR/demo.png).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${OSC_BUILD_DIR:-$root/build}

quote() { local s=${1//\'/\'\'}; printf "'%s'" "$s"; }
args=$(quote "$build/demo.png")
if [ $# -ge 1 ]; then
  [ -f "$1" ] || { echo "demo: no such file: $1" >&2; exit 1; }
  args="$args, $(quote "$(realpath "$1")")"
fi
if [ $# -ge 2 ]; then
  # Digits with at most one point and at least one digit, then an exponent:
  # nothing else reaches Octave's command line.
  [[ $2 =~ ^([0-9]+\.?[0-9]*|\.[0-9]+)([eE][-+]?[0-9]+)?$ ]] || {
    echo "demo: the step must be a positive number such as 0.01 or 5e-3: $2" >&2
    exit 1
  }
  args="$args, $2"
fi
if [ $# -ge 3 ]; then
  echo "usage: bash scripts/demo.sh [FILE [STEP]]" >&2
  exit 1
fi

bash "$root/scripts/install-deps.sh" demo
# A newer compiler's new warning must not stop a user's first build (the
# test command's build, which may have configured this folder, makes them errors).
OSC_PRESETS=default bash "$root/scripts/build.sh" -DOSC_WERROR=OFF >/dev/null
# Run from the build folder, so that no stray .m file where the user stands
# can take the place of ours.
cd "$build"
octave-cli --no-gui --norc --quiet --no-history \
  --eval "addpath($(quote "$build/octave")); addpath($(quote "$root/examples")); oscillator_demo($args);"
