#!/usr/bin/env bash
# Ten minutes (or the minutes given) of random pointer events on the real
# window, with its memory sampled: scripts/soak.sh [MINUTES]
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-10}
bash scripts/install-deps.sh
bash scripts/build.sh build --target Project1 soak

source scripts/display.sh
# Random clicks also land on the About window's link: let the desktop's
# "open" succeed without starting a browser.
BROWSER=true build/tests/e2e/soak build/ui/Project1 "$minutes"
