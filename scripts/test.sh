#!/usr/bin/env bash
# Installs what is missing, builds the debug build with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs every test suite through CTest. Ends with one line: how many suites passed and failed.
set -uo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"
bash scripts/setup.sh || exit 1
cmake --preset debug >/dev/null || exit 1
cmake --build --preset debug || exit 1
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
log=$(mktemp)
ctest --preset debug 2>&1 | tee "$log"
rc=${PIPESTATUS[0]}
summary=$(grep -E 'tests passed, [0-9]+ tests failed out of' "$log" | tail -1)
total=$(echo "$summary" | sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\2/')
failed=$(echo "$summary" | sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/')
rm -f "$log"
if [ -n "$summary" ]; then
  echo "TESTS: $((total - failed)) passed, $failed failed (CTest suites)"
else
  echo "TESTS: no summary from CTest"; rc=1
fi
exit $rc
