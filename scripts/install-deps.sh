#!/usr/bin/env bash
# Installs, with apt-get, whatever the build, the tests and the demo need and
# this Debian machine lacks. Safe to run again: it installs nothing present.
set -euo pipefail

# gnuplot-nox: Octave draws the demo's picture through gnuplot, which needs
# no display.
packages=(cmake g++ make libgtest-dev libgmock-dev libbenchmark-dev octave liboctave-dev gnuplot-nox)
# The 32-bit Windows plug-ins: the mingw-w64 cross compiler and binutils
# (windres, dlltool), and Wine with its 32-bit half to run their tests.
packages+=(g++-mingw-w64-i686 binutils-mingw-w64-i686 wine wine32:i386)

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
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  apt-get update -qq
  # With recommended packages, as on the machines the tests were proven on.
  apt-get install -y -qq "${missing[@]}"
fi
