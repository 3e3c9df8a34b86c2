#!/usr/bin/env bash
# Installs, with apt-get, whatever the build, the tests and the demo need and
# this Debian machine lacks. Safe to run again: it installs nothing present.
set -euo pipefail

# clang-14 with libclang-rt-14-dev (its sanitizer and libFuzzer runtimes, only
# recommended by clang, so named here) and valgrind serve the memory checks.
packages=(cmake g++ make libgtest-dev libgmock-dev libbenchmark-dev octave liboctave-dev
          clang-14 libclang-rt-14-dev valgrind)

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
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
