#!/usr/bin/env bash
# Installs what is missing, builds the game in the release build and starts it. Extra arguments go to
# the game; file names among them are taken relative to the folder this script is run from.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$top/scripts/setup.sh"
(cd "$top" && cmake --preset release >/dev/null && cmake --build --preset release --target linkgame res)
exec "$top/build/release/host/linkgame" "$@"
