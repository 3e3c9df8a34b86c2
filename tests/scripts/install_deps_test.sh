#!/usr/bin/env bash
# scripts/install-deps.sh as a user other than root, on a machine that has the
# demo's packages but lacks some of the test suite's (a stand-in dpkg-query
# reports them absent): the demo's set passes, so that the demo runs; the
# full set fails and names what is missing. Skipped (77) where the demo's own
# packages are not all installed.
set -euo pipefail
root=$1
fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT
chmod 755 "$fake"
real=$(command -v dpkg-query)
cat > "$fake/dpkg-query" <<EOS
#!/bin/sh
for package; do :; done
case "\$package" in valgrind|clang-14|wine|libgtest-dev) exit 1 ;; esac
exec "$real" "\$@"
EOS
chmod 755 "$fake/dpkg-query"

# As nobody when run as root: a user other than root only checks, never installs.
as_user() {
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid=65534 --regid=65534 --clear-groups "$@"
  else
    "$@"
  fi
}

if ! as_user bash "$root/scripts/install-deps.sh" demo >/dev/null 2>&1; then
  echo "skipped: the demo's own packages are not all installed"; exit 77
fi
PATH=$fake:$PATH
as_user bash "$root/scripts/install-deps.sh" demo ||
  { echo "FAIL: the demo's set asks for the test suite's packages"; exit 1; }
if out=$(as_user bash "$root/scripts/install-deps.sh" 2>&1); then
  echo "FAIL: the full set passed with packages missing"; exit 1
fi
for p in valgrind clang-14 wine libgtest-dev; do
  grep -q "$p" <<<"$out" || { echo "FAIL: not named as missing: $p ($out)"; exit 1; }
done
echo "the demo's set passes as a user; the full set names: $out"
