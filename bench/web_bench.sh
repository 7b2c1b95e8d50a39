#!/usr/bin/env bash
# The web page's size, start-up, CPU and frame time while racing in headless
# Chromium, beside the desktop window's timer_probe for the same race under
# Xvfb, in one run. Build both first:
#   scripts/build.sh build --target timer_probe racesim
#   scripts/web.sh --build
#   bench/web_bench.sh [--seconds LIMIT] [--race SECONDS] [--loads N] [--rounds N]
#                      [--before SITE] [--no-trace]  (--help)
# --before: another build of the site, say main's (git worktree add, then
# scripts/web.sh --build there), raced and traced in the same rounds.
set -euo pipefail
cd "$(dirname "$0")/.."
exec /usr/bin/python3 bench/web_bench.py "$@"
