#!/usr/bin/env bash
# Installs what is missing, builds every preset whose tools are present and
# runs every test: the native build's (which include those of the Windows
# plug-ins built by the windows preset), then the sanitizer build's.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
source "$root/scripts/presets.sh" 2>/dev/null
status=0
for preset in "${presets[@]}"; do
  [ "$preset" = windows ] && continue  # its tests run from the native build
  echo "== tests of the $preset preset"
  ctest --test-dir "${preset_dir[$preset]}" --output-on-failure -j "$(nproc)" || status=1
done
exit $status
