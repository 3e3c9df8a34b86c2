#!/usr/bin/env bash
# Installs, with apt-get, what this Debian machine lacks of one set of
# packages. Safe to run again: it installs nothing present.
#   bash scripts/install-deps.sh demo      the plug-ins and the demo
#   bash scripts/install-deps.sh package   the above, and what scripts/package.sh needs
#   bash scripts/install-deps.sh           everything: the above and the test suite's tools
# As a user other than root it only checks, and names what is missing.
set -euo pipefail
set_name=${1:-all}

# The build of the plug-ins, Octave, and gnuplot-nox: Octave draws the demo's
# picture through gnuplot, which needs no display.
demo=(cmake g++ make octave liboctave-dev gnuplot-nox)
# The releases: the 32-bit Windows plug-ins come from the mingw-w64 cross
# compiler and binutils (windres, dlltool); zip makes their archive.
package=(g++-mingw-w64-i686 binutils-mingw-w64-i686 zip)
# The test suite: GoogleTest and Google Benchmark; Wine with its 32-bit half
# to run the Windows plug-ins; clang-14 with libclang-rt-14-dev (its
# sanitizer and libFuzzer runtimes, which clang only recommends, so named
# here) and valgrind for the memory checks.
tests=(libgtest-dev libgmock-dev libbenchmark-dev wine wine32:i386 clang-14 libclang-rt-14-dev valgrind)
# The format check of the C++ sources (.clang-format), with the version it was
# written for: another version may lay out the same code otherwise.
tests+=(clang-format-14)
# Record sets: GNU parallel (the local shard launcher), and a one-node Slurm
# with munge for its authentication (the cluster example's test).
tests+=(parallel slurm-wlm munge)

case $set_name in
  demo) packages=("${demo[@]}") ;;
  package) packages=("${demo[@]}" "${package[@]}") ;;
  all) packages=("${demo[@]}" "${package[@]}" "${tests[@]}") ;;
  *) echo "usage: bash scripts/install-deps.sh [demo|package]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages: ${missing[*]} (run as root to install them)" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  # wine32 is an i386 package: the architecture must be known to dpkg first.
  if printf '%s\n' "${missing[@]}" | grep -q ':i386$' &&
     ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  apt-get update -qq
  # With recommended packages, as on the machines the tests were proven on.
  apt-get install -y -qq "${missing[@]}"
fi
