#!/usr/bin/env bash
# Builds the release build and measures it once: one table of every performance figure beside
# its goal (scripts/bench_table.py), on a two-core profile. With xvfb-run present, the start-up
# and memory figures are those of a real window; otherwise headless.
#   scripts/bench.sh            the table
#   scripts/bench.sh --all      also every Google Benchmark target's own output, after the table
#   QZ_BENCH_ONLY=software,win scripts/bench.sh    only those rows (see bench_table.py --only)
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "${QZ_JOBS:-3}"
build="$top/build/release"
only=()
[ -n "${QZ_BENCH_ONLY:-}" ] && only=(--only "$QZ_BENCH_ONLY")
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
  xvfb-run -a -s "-screen 0 1280x1400x24 -nolisten tcp" python3 scripts/bench_table.py --build "$build" "${only[@]}"
else
  python3 scripts/bench_table.py --build "$build" "${only[@]}"
fi
if [ "${1:-}" = "--all" ]; then
  for b in "$build"/bench/bench_*; do
    [ -x "$b" ] || continue
    [ "$(basename "$b")" = bench_play_screen ] && continue
    echo "== $(basename "$b")"
    "$b" --benchmark_min_time=0.2
  done
fi
