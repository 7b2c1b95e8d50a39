#!/usr/bin/env bash
# A whole race headless with the x87's extended arithmetic and with the
# software type, and the ratio of their times: builds race_bench both ways
# and runs the two in turn, each five times, comparing the medians.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh build --target race_bench
bash scripts/build.sh build-soft -DKESTREL_SOFT_EXTENDED=ON -DKESTREL_BUILD_UI=OFF \
  -DKESTREL_BUILD_TESTS=OFF -DKESTREL_BUILD_BENCH=ON --target race_bench

# Median CPU time of the whole race, in milliseconds.
median() {
  "$1" --benchmark_filter=WholeRaceHeadless --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
    awk -F, '$1 ~ /_median"?$/ { print $4 }'
}
hard=$(median build/bench/race_bench)
soft=$(median build-soft/bench/race_bench)
awk -v hard="$hard" -v soft="$soft" 'BEGIN {
  printf "whole race headless, median CPU time: x87 %.3f ms, software %.3f ms\n", hard, soft
  printf "software / x87 = %.3f\n", soft / hard
}'
