#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) in
# build/fuzz and fuzzes each for a while, starting from its seed corpus in fuzz/corpus/<target>.
#
#   scripts/fuzz.sh [target|all] [seconds]      defaults: all, 60 seconds per target
#
# Prints one line per target with its executions per second; inputs that found something new are
# kept in build/fuzz/corpus/<target>, crashing inputs in build/fuzz/crashes/<target>-*. A crash
# makes the script fail; copy the input into fuzz/corpus/<target> once it is fixed, so that every
# test run tries it again.
set -uo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
which=${1:-all}
seconds=${2:-60}
build=$top/build/fuzz
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 3 ] && jobs=3

if ! command -v clang++ >/dev/null; then
  echo "FUZZ: clang++ is not installed (scripts/setup.sh installs it)" >&2
  exit 1
fi
targets=$(sed -n 's/^qz_fuzz_target(\([a-z_0-9]*\) .*/\1/p' "$top/fuzz/CMakeLists.txt")
if [ "$which" != all ]; then
  if ! grep -qx "$which" <<<"$targets"; then
    echo "FUZZ: no target '$which'; the targets are:" $targets >&2
    exit 2
  fi
  targets=$which
fi

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DQZ_FUZZ=ON -DQZ_SANITIZE=ON -DQZ_BUILD_TESTS=OFF -DQZ_BUILD_BENCH=OFF -DQZ_WERROR=OFF >/dev/null || exit 1
cmake --build "$build" -j "$jobs" --target $(for t in $targets; do echo "fuzz_$t"; done) || exit 1

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export SDL_AUDIODRIVER=dummy QZ_HEADLESS=1
failed=0
for t in $targets; do
  work=$build/corpus/$t
  mkdir -p "$work" "$build/crashes" "$build/logs"
  log=$build/logs/$t.log
  (cd "$build" && "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 \
     -rss_limit_mb=2048 -max_len=65536 -artifact_prefix="$build/crashes/$t-" "$work" "$top/fuzz/corpus/$t") >"$log" 2>&1
  rc=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  seeds=$(ls "$top/fuzz/corpus/$t" | wc -l)
  kept=$(ls "$work" | wc -l)
  if [ $rc -eq 0 ]; then
    printf 'FUZZ: %-13s %9s runs in %s s, %7s exec/s, %d seeds, %d inputs kept\n' "$t" "${runs:-?}" "$seconds" "${rate:-?}" "$seeds" "$kept"
  else
    failed=$((failed + 1))
    printf 'FUZZ: %-13s FAILED (status %d): see %s\n' "$t" "$rc" "$log"
    grep -m5 -E 'ERROR|FUZZ:|runtime error|SUMMARY' "$log" | sed 's/^/    /'
  fi
done
[ $failed -eq 0 ]
