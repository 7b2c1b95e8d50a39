#!/usr/bin/env bash
# Plays into a race with the real handset window and saves it as
# docs/screenshot.png (or the path given).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/screenshot.png}
bash scripts/build.sh build --target handset_screenshot
mkdir -p "$(dirname "$out")"
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} build/ui/handset_screenshot "$out"
echo "Saved $out"
