#!/usr/bin/env bash
# Installs what is missing, builds the web version into build-web/site/ (the
# game core in WebAssembly beside the page's files) and serves that folder
# at http://127.0.0.1:8000/ until stopped.
#   scripts/web.sh            build and serve
#   scripts/web.sh --build    build only
set -euo pipefail
cd "$(dirname "$0")/.."
serve=true
case ${1:-} in
  "") ;;
  --build) serve=false ;;
  -h | --help)
    sed -n '2,6p' "$0" | sed 's/^# \{0,1\}//'
    exit 0
    ;;
  *)
    echo "web.sh: unknown argument '$1' (try --help)" >&2
    exit 2
    ;;
esac
if [[ $# -gt 1 ]]; then
  echo "web.sh: one argument at most, not also '$2' (try --help)" >&2
  exit 2
fi

# Emscripten builds the module and runs its tools under node; the page ships
# Liberation Sans and Inter, as WOFF2 made by fontTools, and the window's
# pictures as PNGs made by Pillow; Chromium, its driver and Selenium test the
# page in a browser without a display.
bash scripts/install-deps.sh emscripten nodejs chromium chromium-driver python3-selenium \
  fonts-liberation2 fonts-inter python3-fonttools python3-brotli python3-pil

# Debian's Emscripten runs its JavaScript tools with Debian's node modules.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
emcmake cmake -S . -B build-web -DKESTREL_WEB=ON -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build build-web --parallel "$(nproc)"

if $serve; then
  echo "Serving build-web/site at http://127.0.0.1:8000/ (Ctrl-C stops)"
  exec python3 -m http.server 8000 --bind 127.0.0.1 --directory build-web/site
fi
