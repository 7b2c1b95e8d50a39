#!/usr/bin/env bash
# Builds the web version and takes screenshots of its page in headless
# Chromium, on a 360 x 640 phone and in a 1280 x 800 window, at the start, in
# a race and at the finish, into the folder given (by default
# build-web/screenshots); the phone's in the race is docs/web_phone.png.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build-web/screenshots}
bash scripts/web.sh --build
/usr/bin/python3 tests/page/screenshots.py --site build-web/site --race docs/fastest_race.script \
  --out "$out" --phone-race docs/web_phone.png
