#!/bin/sh
# Runs the rest of its arguments as a test when FILE, a product of the
# windows preset's cross build, is there; otherwise reports the test skipped
# (exit status 77).
#   if_built.sh FILE COMMAND [ARGUMENT...]
file=$1
shift
if [ ! -e "$file" ]; then
  echo "skipped: $file is not built (cmake --preset windows && cmake --build --preset windows)"
  exit 77
fi
exec "$@"
