#!/usr/bin/env bash
# Configures and builds every preset of CMakePresets.json whose tools are
# present (scripts/presets.sh) into build/ (or $OSC_BUILD_DIR): the native
# build there, the Windows cross build in build/windows, the sanitizer build
# in build/sanitize. Extra arguments go to every configure; $OSC_PRESETS
# (say "default") keeps only the presets it names.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/presets.sh"
for preset in "${presets[@]}"; do
  dir=${preset_dir[$preset]}
  echo "== $preset preset: $dir"
  cmake -S "$root" --preset "$preset" -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j "$(nproc)"
done
