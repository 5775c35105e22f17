#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test suite through CTest in two configurations:
# the debug build with AddressSanitizer and UndefinedBehaviorSanitizer (warnings are errors there), and
# a plain release build, where the optimiser and the allocator's reuse of addresses differ. Prints one
# line per configuration, then fuzzes every fuzz target for a few seconds (scripts/fuzz.sh), and ends with one line: how many suites passed and failed in both together.
set -uo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"
bash scripts/setup.sh || exit 1
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
passed=0
failed=0
rc=0
lines=()
for preset in debug reltest; do
  cmake --preset "$preset" >/dev/null || exit 1
  cmake --build --preset "$preset" || exit 1
  log=$(mktemp)
  ctest --preset "$preset" 2>&1 | tee "$log"
  [ "${PIPESTATUS[0]}" -eq 0 ] || rc=1
  summary=$(grep -E 'tests passed, [0-9]+ tests failed out of' "$log" | tail -1)
  rm -f "$log"
  if [ -z "$summary" ]; then
    lines+=("TESTS ($preset): no summary from CTest")
    rc=1
    continue
  fi
  total=$(echo "$summary" | sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\2/')
  bad=$(echo "$summary" | sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/')
  lines+=("TESTS ($preset): $((total - bad)) passed, $bad failed")
  passed=$((passed + total - bad))
  failed=$((failed + bad))
done
# The fuzz targets under libFuzzer (clang): each seed corpus replayed, then a few seconds of fuzzing.
if bash scripts/fuzz.sh all "${QZ_FUZZ_SECONDS:-5}"; then
  lines+=("FUZZ: every target ran clean")
else
  lines+=("FUZZ: a fuzz target failed (see above)")
  rc=1
fi
printf '%s\n' "${lines[@]}"
echo "TESTS: $passed passed, $failed failed (CTest suites, debug and release builds)"
exit $rc
