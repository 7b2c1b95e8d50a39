#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: plain (the
# web version's module among them, held to racesim), and under
# AddressSanitizer and UndefinedBehaviorSanitizer; on x86 it then
# replays the recorded races with the software extended arithmetic, natively
# and cross-built for 64-bit ARM under emulation.
#   scripts/test.sh           everything, as CI runs it
#   scripts/test.sh --quick   the plain build and its tests not labelled slow
#                             (no end-to-end or long race computations)
set -euo pipefail
cd "$(dirname "$0")/.."
quick=false
case ${1:-} in
  "") ;;
  --quick) quick=true ;;
  -h | --help)
    sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'
    exit 0
    ;;
  *)
    echo "test.sh: unknown argument '$1' (try --help)" >&2
    exit 2
    ;;
esac
bash scripts/install-deps.sh

jobs=$(nproc)
plain_tests=(ctest --test-dir build --output-on-failure --parallel "$jobs")
# The end-to-end tests drive the real window on an X server of their own.
if $quick; then
  plain_tests+=(--label-exclude slow)
else
  source scripts/display.sh
fi

echo "== formatting (at ${SECONDS} s)"
clang-format --dry-run -Werror $(git ls-files '*.cpp' '*.h')

echo "== plain build (at ${SECONDS} s)"
# Every component the tests cover must be there: no quiet build without one.
bash scripts/build.sh build -DKESTREL_REQUIRE_PLOT=ON
# The web module, which the plain tests hold to this build's racesim.
echo "== web build (at ${SECONDS} s)"
bash scripts/web.sh --build
"${plain_tests[@]}"
if $quick; then exit 0; fi

echo "== sanitized build (at ${SECONDS} s)"
# What the tests run and nothing more: the plain build has built the rest.
bash scripts/build.sh build-asan -DKESTREL_SANITIZE=ON -DKESTREL_BUILD_BENCH=OFF \
  -DKESTREL_BUILD_EXTRAS=OFF -DKESTREL_REQUIRE_PLOT=ON
ctest --test-dir build-asan --output-on-failure --parallel "$jobs"

# The race's extended arithmetic in software, here and on 64-bit ARM under
# emulation: every recorded race must give the same bytes as with the x87.
# Elsewhere than x86 the suites above already ran on the software type.
if [[ $(uname -m) == x86_64 ]]; then
  echo "== software extended arithmetic, on x86 and on arm64 (at ${SECONDS} s)"
  core_only=(-DKESTREL_BUILD_UI=OFF -DKESTREL_BUILD_TESTS=OFF -DKESTREL_BUILD_BENCH=OFF
             --target racesim)
  bash scripts/build.sh build-soft -DKESTREL_SOFT_EXTENDED=ON "${core_only[@]}"
  bash scripts/build.sh build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
    "${core_only[@]}"
  bash scripts/compare-traces.sh build/tools/racesim build-soft/tools/racesim \
    "qemu-aarch64 -L /usr/aarch64-linux-gnu build-arm64/tools/racesim"
fi
echo "== every test passed in ${SECONDS} s"
