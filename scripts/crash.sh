#!/usr/bin/env bash
# Kill -9, many more times than the test command does:
# - the stored settings: a save loop killed at random moments, and after each restart the store must
#   hold the last acknowledged save or the one in flight; also the injected I/O errors and the
#   damaged stores;
# - the running game: the real program playing levels with its scripted player on one save folder,
#   killed while it plays and saves, with the same check and the progress never going back.
#
#   scripts/crash.sh [save-loop kills] [game kills]        defaults 1000 and 200
set -uo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"
# The store under the sanitizers; the game on the release build with the test suites (no sanitizer
# slowing its levels down).
cmake --preset debug >/dev/null || exit 1
cmake --build --preset debug -j 3 --target test_engine_services || exit 1
cmake --preset reltest >/dev/null || exit 1
cmake --build --preset reltest -j 3 --target test_host linkgame res || exit 1
status=0
QZ_KILL_ROUNDS=${1:-1000} build/debug/tests/engine_services/test_engine_services \
  --gtest_filter='UserDefaultKill.*:UserDefaultFault.*:UserDefaultDamage.*:UserDefaultLock.*' || status=1
SDL_AUDIODRIVER=dummy QZ_GAME_KILLS=${2:-200} build/reltest/tests/host/test_host --gtest_filter='GameKill.*' || status=1
exit $status
