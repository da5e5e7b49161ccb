#!/usr/bin/env bash
# check-run-test.sh RUN_TEST: the status run-test.sh gives CTest for a run's output and status.
set -uo pipefail
run_test=$1
failures=0
expect() {
  local wanted=$1 script=$2 status
  # (the shell's own note of a signal is not wanted here)
  status=$( { bash "$run_test" sh -c "$script" >/dev/null 2>&1; echo $?; } 2>/dev/null)
  if ((status != wanted)); then
    echo "FAIL: '$script' gave $status, not $wanted" >&2
    failures=$((failures + 1))
  fi
}
expect 0 "echo 'PASS   : t::a()'; exit 0"
expect 77 "echo 'SKIP   : t::initTestCase() no private database server'; exit 0"
expect 77 "echo 'PASS   : t::a()'; echo 'SKIP   : t::b(row) poppler-utils missing'; exit 0"
# A failure stays one, skipped functions or not.
expect 1 "echo 'SKIP   : t::a() why'; echo 'FAIL!  : t::b()'; exit 1"
expect 3 "exit 3"
# A skip mentioned inside another line is no skip.
expect 0 "echo 'QDEBUG : t::a() SKIP   : quoted'; exit 0"
# Ended by a signal: ends by the same signal.
expect $((128 + 6)) "echo 'SKIP   : t::a() why'; kill -ABRT \$\$"
((failures == 0)) && echo "run-test.sh: every status as expected"
exit $((failures != 0))
