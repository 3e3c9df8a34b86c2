#!/usr/bin/env bash
# The releases end to end (CTest label release): copies the sources as a
# fresh clone has them, runs scripts/package.sh there, checks what the
# tarball and the zip hold, installs the tarball as a user would into a
# throw-away home and prefix with a hostile CXXFLAGS (installed_package.m:
# pkg install, pkg load, help, pkg test, the CMake build's bits, pkg
# uninstall), checks that nothing is left, and, where Wine and the cross build
# are there, runs the zip's plug-ins under Wine through the stand-in host
# against the built ones.
#   release_test.sh SOURCE_DIR BUILD_DIR
# From the environment: NM; OSC_WINE, WINEPREFIX and the other Wine settings
# when the Windows part is to run.
set -euo pipefail
src=$1
build=$2
here=$(cd "$(dirname "$0")" && pwd)
octave=(octave-cli --no-gui --norc --quiet --no-history)
fail() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The sources as a clone has them: the files git tracks, and new ones not
# ignored, without the build trees.
mkdir "$work/src"
if git -C "$src" rev-parse --git-dir >/dev/null 2>&1; then
  (cd "$src" && git ls-files -z --cached --others --exclude-standard |
     while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
     xargs -0 cp --parents -t "$work/src")
else
  tar -C "$src" --exclude='./build*' --exclude=./dist -cf - . | tar -C "$work/src" -xf -
fi

version=$(head -n 1 "$src/VERSION")
name=oscspectra-$version
OSC_BUILD_DIR=$work/build OSC_DIST_DIR=$work/dist \
  bash "$work/src/scripts/package.sh" -DOSC_BUILD_TESTS=OFF -DOSC_BUILD_BENCHMARKS=OFF
tarball=$work/dist/$name.tar.gz
zipfile=$work/dist/$name-win32.zip
[ -f "$tarball" ] || fail "no $tarball"
[ -f "$zipfile" ] || fail "no $zipfile"

# The README names the releases by the version in VERSION, never by a number
# that would go stale.
others=$(grep -o 'oscspectra-[0-9][0-9.]*[0-9]' "$src/README.md" | sort -u || true)
[ -z "$others" ] || fail "README.md names a version: $others"
grep -q "oscspectra-VERSION.tar.gz" "$src/README.md" || fail "README.md does not name oscspectra-VERSION.tar.gz"
grep -q "oscspectra-VERSION-win32.zip" "$src/README.md" || fail "README.md does not name oscspectra-VERSION-win32.zip"

# The user's functions both releases ship: inst/*.m but the build script,
# and their private helpers in private/.
expected_m=$(cd "$src/inst" && { ls *.m | grep -vx build_plugins.m; ls private/*.m; } | sort)

# The tarball: one folder, the package's files, the user's functions.
listing=$(tar tzf "$tarball" | sort)
for f in DESCRIPTION COPYING NEWS INDEX src/Makefile src/core/sources.txt src/mex/mexfunction.map; do
  grep -qx "$name/$f" <<<"$listing" || fail "the tarball lacks $f"
done
[ -z "$(grep -v "^$name/" <<<"$listing")" ] || fail "the tarball has files outside $name/"
got_m=$(grep "^$name/inst/" <<<"$listing" | sed "s|^$name/inst/||" | grep -v '^$\|/$' | sort)
[ "$got_m" = "$expected_m" ] || fail "the tarball's inst/ holds $(echo $got_m), not $(echo $expected_m)"
tar xzf "$tarball" -C "$work" "$name/DESCRIPTION" "$name/COPYING"
grep -qx "Version: $version" "$work/$name/DESCRIPTION" || fail "DESCRIPTION's version"
grep -q "^License: BSD-3-Clause" "$work/$name/DESCRIPTION" || fail "DESCRIPTION's licence"
cmp -s "$work/$name/COPYING" "$src/LICENSE" || fail "COPYING is not LICENSE"

# The zip: one folder with the built plug-ins, the user's functions, the
# README and the licence.
unzip -tq "$zipfile" >/dev/null || fail "the zip does not test clean"
plugins=$(cd "$work/build/windows" && ls *.mexw32 | sort)
want=$(printf '%s\n' $plugins $expected_m README.txt LICENSE.txt | sort)
got=$(unzip -Z1 "$zipfile" | grep -v '/$' | sed -n "s|^$name/||p" | sort)
[ "$got" = "$want" ] || fail "the zip holds $(echo $got), not $(echo $want)"
[ "$(unzip -Z1 "$zipfile" | grep -vc "^$name/")" = 0 ] || fail "the zip has files outside $name/"
mkdir "$work/unzipped"
unzip -q "$zipfile" -d "$work/unzipped"
for p in $plugins; do
  cmp -s "$work/unzipped/$name/$p" "$work/build/windows/$p" || fail "the zip's $p is not the built one"
done
grep -q "addpath" "$work/unzipped/$name/README.txt" || fail "README.txt says nothing of addpath"
grep -q "oscspectra $version" "$work/unzipped/$name/README.txt" || fail "README.txt names no version"

# The package as a user installs it, with flags that would break the
# numerics if they reached the compiler last.
mkdir "$work/home" "$work/prefix"
"${octave[@]}" --eval "addpath('$build/octave'); addpath('$here'); r = release_cases(@oscstep, @oscpeaks); save('-binary', '$work/cmake.bin', 'r')"
(cd "$work" && HOME=$work/home XDG_CONFIG_HOME= XDG_DATA_HOME= \
   CXXFLAGS="-Ofast -march=native -ffast-math -ffp-contract=fast" LDFLAGS="-ffast-math" \
   "${octave[@]}" --eval "addpath('$here'); installed_package('$tarball', '$work/prefix', '$build/octave', '$work/cmake.bin')")
left=$(cd "$work/prefix" && find . -type f ! -name octave_packages ! -name global_packages)
[ -z "$left" ] || fail "pkg uninstall left: $left"
if cat "$work"/prefix/*_packages 2>/dev/null | grep -q oscspectra; then
  fail "pkg uninstall left oscspectra in the list of packages"
fi
[ -z "$(ls -A "$work/home")" ] || echo "note: Octave left in the home: $(ls -A "$work/home")"

# The zip's plug-ins under Wine, against the ones the build left.
if [ -n "${OSC_WINE:-}" ] && [ -f "$build/windows/standin/standin_harness.exe" ]; then
  export OSC_STANDIN_WINE=$OSC_WINE OSC_STANDIN_HARNESS=$build/windows/standin/standin_harness.exe
  run_windows() {
    OSC_STANDIN_PLUGINS=$1 "${octave[@]}" --eval \
      "addpath('$build/tests/windows/shim'); addpath('$src/tests/windows'); addpath('$here'); standin_harness(); $2"
  }
  run_windows "$build/windows/*.mexw32" "windows_cases('$work/built.bin')"
  run_windows "$work/unzipped/$name/*.mexw32" "windows_cases('$work/zipped.bin', '$work/built.bin')"
else
  echo "not run: the zip's plug-ins under Wine (no wine or no cross build)"
fi
echo "release: $name.tar.gz and $name-win32.zip pass"
