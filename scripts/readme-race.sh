#!/usr/bin/env bash
# Makes the README's moving picture of the fastest race in the handset
# window: racesim's lossless animated PNG of docs/fastest_race.script, every
# refresh at 60 frames a second (or the path given).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/fastest_race_handset.png}
bash scripts/build.sh build --target racesim
build/tools/racesim --video "$out" docs/fastest_race.script >/dev/null
echo "Saved $out ($(stat -c %s "$out") bytes)"
