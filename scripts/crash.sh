#!/usr/bin/env bash
# The stored settings against kill -9, many more times than the test command does: a save loop
# killed at random moments, and after each restart the store must hold the last acknowledged save or
# the one in flight. Also the injected I/O errors and the damaged stores.
#
#   scripts/crash.sh [kills]        default 1000
set -uo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"
cmake --preset debug >/dev/null || exit 1
cmake --build --preset debug -j 3 --target test_engine_services || exit 1
export QZ_KILL_ROUNDS=${1:-1000}
exec build/debug/tests/engine_services/test_engine_services \
  --gtest_filter='UserDefaultKill.*:UserDefaultFault.*:UserDefaultDamage.*:UserDefaultLock.*'
