#!/usr/bin/env bash
# The demo script's check of its STEP argument: what is no number is refused
# with the script's message before anything is installed or built (what
# passes goes into Octave's command line as a literal).
#   demo_step_test.sh DEMO_SCRIPT
set -u
demo=$1
record=$(mktemp)
trap 'rm -f "$record"' EXIT
echo 0.5 >"$record"
failed=0
for step in . ... 1.2.3 1e 1.e e5 -0.01 0x10 '0.01;1' '1 2' '1e5)' ''; do
  out=$(OSC_BUILD_DIR=/nonexistent timeout 20 bash "$demo" "$record" "$step" 2>&1)
  status=$?
  if [ $status -ne 1 ] || [[ $out != "demo: the step must be a positive number such as 0.01 or 5e-3: $step" ]]; then
    echo "FAIL: step '$step' gave status $status: $out"
    failed=1
  fi
done
[ $failed -eq 0 ] && echo passed
exit $failed
