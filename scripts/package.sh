#!/usr/bin/env bash
# Makes the two releases, in dist/ (or $OSC_DIST_DIR):
#   oscspectra-VERSION.tar.gz       the Octave package (pkg install, pkg load)
#   oscspectra-VERSION-win32.zip    the 32-bit Windows plug-ins for MATLAB
# Installs what it lacks, builds with scripts/build.sh into build/ (or
# $OSC_BUILD_DIR; extra arguments go to CMake) and takes the Windows plug-ins
# from that build. The version is the one in VERSION; the release-only files
# (DESCRIPTION, NEWS, INDEX, the package's Makefile, the zip's README) are in
# release/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${OSC_BUILD_DIR:-$root/build}
dist=${OSC_DIST_DIR:-$root/dist}
version=$(head -n 1 "$root/VERSION")
name=oscspectra-$version

fail() { echo "package: $*" >&2; exit 1; }
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "VERSION must hold one version such as 1.0.0, not '$version'"
grep -q "^oscspectra $version\$" "$root/release/NEWS" ||
  fail "release/NEWS has no entry 'oscspectra $version'"

bash "$root/scripts/install-deps.sh" package
OSC_PRESETS="windows default" bash "$root/scripts/build.sh" "$@" >/dev/null

plugins=("$build"/windows/*.mexw32)
[ -f "${plugins[0]}" ] ||
  fail "no 32-bit Windows plug-ins in $build/windows (the cross build needs g++-mingw-w64-i686)"

# The release's date and the files' times: the last commit's, so that the
# same commit gives the same archives; today outside a git checkout.
if epoch=$(git -C "$root" log -1 --format=%ct 2>/dev/null); then :; else epoch=$(date -u +%s); fi
date=$(date -u -d "@$epoch" +%F)

# The user's functions, as both releases ship them: every inst/*.m but the
# build script, which builds from a source tree.
user_files=()
for f in "$root"/inst/*.m; do
  [ "$(basename "$f")" = build_plugins.m ] || user_files+=("$f")
done
# Their private helpers (inst/private/), which go to private/ beside them.
helpers=("$root"/inst/private/*.m)

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

# The Octave package.
pkg=$stage/package/$name
mkdir -p "$pkg/inst" "$pkg/src/core" "$pkg/src/mex"
sed -e "s/@VERSION@/$version/g" -e "s/@DATE@/$date/g" "$root/release/DESCRIPTION.in" > "$pkg/DESCRIPTION"
cp "$root/LICENSE" "$pkg/COPYING"
cp "$root/release/NEWS" "$pkg/NEWS"
cp "${user_files[@]}" "$pkg/inst/"
mkdir -p "$pkg/inst/private"
cp "${helpers[@]}" "$pkg/inst/private/"
cp "$root/release/Makefile" "$pkg/src/Makefile"
# The core's sources, its sub-folders' with them, without its CMake file.
(cd "$root/core" && find . \( -name '*.cpp' -o -name '*.h' -o -name sources.txt \) -print0 |
   xargs -0 cp --parents -t "$pkg/src/core/")
cp "$root"/mex/*.cpp "$root"/mex/*.h "$root/mex/mexfunction.map" "$root/mex/plugins.txt" "$pkg/src/mex/"

# INDEX: release/INDEX's categories, with the functions this release ships;
# a shipped function the list lacks is an error, so that none goes unlisted.
shipped=$(for f in "${user_files[@]}"; do basename "$f" .m; done)
for f in $shipped; do
  grep -qx " $f" "$root/release/INDEX" || fail "release/INDEX does not list $f: add it under its category"
done
awk -v shipped="$shipped" '
  BEGIN { n = split(shipped, s, "\n"); for (i = 1; i <= n; i++) have[s[i]] = 1 }
  NR == 1 { print; next }
  /^ / { if (have[substr($0, 2)]) { if (category != "") { print category; category = "" } print } next }
  { category = $0 }' "$root/release/INDEX" > "$pkg/INDEX"

# The Windows zip: one folder with the plug-ins, the user's functions, the
# README for MATLAB users and the licence, in Windows line ends.
win=$stage/zip/$name
mkdir -p "$win"
cp "${plugins[@]}" "${user_files[@]}" "$win/"
mkdir -p "$win/private"
cp "${helpers[@]}" "$win/private/"
sed -e "s/@VERSION@/$version/g" -e 's/$/\r/' "$root/release/README-windows.txt" > "$win/README.txt"
sed -e 's/$/\r/' "$root/LICENSE" > "$win/LICENSE.txt"

find "$stage" -exec touch -h -d "@$epoch" {} +
mkdir -p "$dist"
rm -f "$dist/$name.tar.gz" "$dist/$name-win32.zip"
tar --sort=name --owner=0 --group=0 --numeric-owner --mode=u+rwX,go+rX,go-w \
  -C "$stage/package" -cf - "$name" | gzip -n -9 > "$dist/$name.tar.gz"
(cd "$stage/zip" && find "$name" | LC_ALL=C sort | TZ=UTC zip -X -q -9 "$dist/$name-win32.zip" -@)

echo "$dist/$name.tar.gz"
echo "$dist/$name-win32.zip"
