#!/usr/bin/env bash
# Many levels in one process with the scripted player on the release build (no sanitizer inflating
# memory), the resident memory after each and the slope of its growth per level.
#
#   scripts/soak.sh [levels] [first level]      defaults: 20 levels from level 1
set -uo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"
cmake --preset release >/dev/null || exit 1
cmake --build --preset release -j 3 --target soak res || exit 1
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
exec build/release/host/soak --levels "${1:-20}" --first "${2:-1}"
