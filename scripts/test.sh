#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: plain, and
# under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

# The end-to-end tests drive the real window on an X server of their own.
source scripts/display.sh

echo "== formatting"
clang-format --dry-run -Werror $(git ls-files '*.cpp' '*.h')

jobs=$(nproc)
echo "== plain build"
bash scripts/build.sh build
ctest --test-dir build --output-on-failure --parallel "$jobs"

echo "== sanitized build"
bash scripts/build.sh build-asan -DKESTREL_SANITIZE=ON -DKESTREL_BUILD_BENCH=OFF
ctest --test-dir build-asan --output-on-failure --parallel "$jobs"
