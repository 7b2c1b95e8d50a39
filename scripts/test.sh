#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: plain, and
# under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

# The end-to-end test needs an X server; start one when there is none.
xvfb_pid=
if [[ -z "${DISPLAY:-}" ]]; then
  for n in $(seq 90 120); do
    [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X$n ]] && break; sleep 0.1; done
    break
  done
fi
trap '[[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true' EXIT

jobs=$(nproc)
echo "== plain build"
bash scripts/build.sh build
ctest --test-dir build --output-on-failure --parallel "$jobs"

echo "== sanitized build"
bash scripts/build.sh build-asan -DKESTREL_SANITIZE=ON -DKESTREL_BUILD_BENCH=OFF
ctest --test-dir build-asan --output-on-failure --parallel "$jobs"
