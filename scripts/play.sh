#!/usr/bin/env bash
# Installs what is missing, builds the release build and starts the game. Extra arguments go to the game.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release
exec ./build/release/host/linkgame "$@"
