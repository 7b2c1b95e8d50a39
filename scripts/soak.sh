#!/usr/bin/env bash
# Ten minutes (or the minutes given) of random pointer events on the real
# window, with its memory sampled: scripts/soak.sh [MINUTES]
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-10}
bash scripts/install-deps.sh
bash scripts/build.sh build --target Project1 soak

source scripts/display.sh
# The soak's clicks leave the About window's link alone; should one open it
# all the same, the desktop's opener that Qt asks first is the tests'
# stand-in, and no browser starts (BROWSER would not stop xdg-open's own).
PATH="$PWD/tests/opener:$PATH" BROWSER=true build/tests/e2e/soak build/ui/Project1 "$minutes"
