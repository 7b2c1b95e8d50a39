#!/usr/bin/env bash
# Builds the web version and takes screenshots of its page in headless
# Chromium, on every screen its tests hold it to (phones upright and
# sideways, a tablet, desktops, a very small screen), at the start, in a race
# and at the finish, into the folder given (by default
# build-web/screenshots); a 360 x 640 phone's in the race is docs/web_phone.png.
# Then a race replayed, paused beside its comparison, on a desktop and
# phones: the desktop's is docs/replay_study.png, a 390 x 844 phone's
# docs/replay_study_phone.png.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build-web/screenshots}
bash scripts/web.sh --build
/usr/bin/python3 tests/page/screenshots.py --site build-web/site --race docs/fastest_race.script \
  --out "$out" --phone-race docs/web_phone.png \
  --study-race tests/tools/traces/full_race.script \
  --study-desktop docs/replay_study.png --study-phone docs/replay_study_phone.png
