#!/usr/bin/env bash
# Builds the web version and takes screenshots of its page in headless
# Chromium, on every screen its tests hold it to (phones upright and
# sideways, a tablet, desktops, a very small screen), at the start, in a race
# and at the finish, into the folder given (by default
# build-web/screenshots); a 360 x 640 phone's in the race is docs/web_phone.png.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build-web/screenshots}
bash scripts/web.sh --build
/usr/bin/python3 tests/page/screenshots.py --site build-web/site --race docs/fastest_race.script \
  --out "$out" --phone-race docs/web_phone.png
