#!/usr/bin/env bash
# run-test.sh PROGRAM [ARGS...]
# Runs a Qt test program. QSKIP ends a program with status 0, so a run that passed with a
# skipped function ends here with 77, which CTest shows as "Skipped"; a failure stays one.
set -uo pipefail
log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$@" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
if ((status == 0)) && grep -qE '^SKIP +: ' "$log"; then
  echo "run-test: $(grep -cE '^SKIP +: ' "$log") test function(s) skipped" >&2
  exit 77
fi
if ((status > 128)); then
  # Ended by a signal: end the same way, so CTest names it.
  rm -f "$log"
  trap - EXIT
  kill -s $((status - 128)) $$
fi
exit "$status"
