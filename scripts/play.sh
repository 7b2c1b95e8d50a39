#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build -DKESTREL_BUILD_TESTS=OFF -DKESTREL_BUILD_BENCH=OFF
if [[ ! -x build/ui/Project1 ]]; then
  echo "Built the game core and the replay tool (build/tools/racesim); the window is not there yet."
  exit 0
fi
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display to show the game on: set DISPLAY, or run it as 'xvfb-run bash scripts/play.sh'." >&2
  exit 1
fi
exec build/ui/Project1
