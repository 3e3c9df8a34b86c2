# Sourced by build.sh and test.sh: the configure presets (CMakePresets.json)
# whose tools this machine has, in build order, and where each builds.
#   root    the repository
#   build   the native build folder: build/, or $OSC_BUILD_DIR
# Sets presets (names) and preset_dir (name -> folder). The windows preset
# comes first, so that the native build's Windows tests find its files; it
# is left out without the mingw-w64 cross compiler, the sanitize preset
# without clang++-14. $OSC_PRESETS, when set, keeps only the presets it names
# (as demo.sh and bench.sh do).
build=${OSC_BUILD_DIR:-$root/build}
presets=()
declare -A preset_dir=([default]="$build" [windows]="$build/windows" [sanitize]="$build/sanitize")
if command -v i686-w64-mingw32-g++-win32 >/dev/null || command -v i686-w64-mingw32-g++ >/dev/null; then
  presets+=(windows)
else
  echo "i686-w64-mingw32-g++ not found: the windows preset is skipped" >&2
fi
presets+=(default)
if command -v clang++-14 >/dev/null; then
  presets+=(sanitize)
else
  echo "clang++-14 not found: the sanitize preset is skipped" >&2
fi
if [ -n "${OSC_PRESETS:-}" ]; then
  wanted=()
  for preset in "${presets[@]}"; do
    [[ " $OSC_PRESETS " == *" $preset "* ]] && wanted+=("$preset")
  done
  presets=("${wanted[@]}")
fi
