#!/usr/bin/env bash
# Installs what is missing, builds every preset whose tools are present and
# runs every test: the native build's (which include those of the Windows
# plug-ins built by the windows preset), then the sanitizer build's.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
# Warnings are errors here and in CI (never in the users' builds: the demo,
# build_plugins, the package), so that a new one is fixed when it appears.
bash "$root/scripts/build.sh" -DOSC_WERROR=ON
source "$root/scripts/presets.sh" 2>/dev/null
status=0
for preset in "${presets[@]}"; do
  [ "$preset" = windows ] && continue  # its tests run from the native build
  echo "== tests of the $preset preset"
  ctest --test-dir "${preset_dir[$preset]}" --output-on-failure -j "$(nproc)" || status=1
done
exit $status
