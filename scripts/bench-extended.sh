#!/usr/bin/env bash
# A whole race headless with the x87's extended arithmetic and with the
# software type, and the ratio of their times: builds race_bench both ways,
# then runs the two by turns, five rounds of three races each, and compares
# the fastest and the median CPU times (the fastest suffers least from other
# work on the machine).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh build --target race_bench
# A folder of its own: the test command builds build-soft without benchmarks.
bash scripts/build.sh build-soft-bench -DKESTREL_SOFT_EXTENDED=ON -DKESTREL_BUILD_UI=OFF \
  -DKESTREL_BUILD_TESTS=OFF -DKESTREL_BUILD_BENCH=ON --target race_bench

# CPU times of single races, in milliseconds, one a line.
races() {
  "$1" --benchmark_filter='^WholeRaceHeadless$' --benchmark_repetitions=3 \
    --benchmark_format=csv 2>/dev/null | awk -F, '$1 ~ /^"?WholeRaceHeadless"?$/ { print $4 }'
}
hard=() soft=()
for round in 1 2 3 4 5; do
  mapfile -t -O "${#hard[@]}" hard < <(races build/bench/race_bench)
  mapfile -t -O "${#soft[@]}" soft < <(races build-soft-bench/bench/race_bench)
done
summary() { sort -g | awk '{ t[NR] = $1 } END { print t[1], t[int((NR + 1) / 2)] }'; }
read -r hard_min hard_median < <(printf '%s\n' "${hard[@]}" | summary)
read -r soft_min soft_median < <(printf '%s\n' "${soft[@]}" | summary)
awk -v n="${#hard[@]}" -v hm="$hard_min" -v hd="$hard_median" -v sm="$soft_min" -v sd="$soft_median" 'BEGIN {
  printf "whole race headless, CPU time, fastest / median of %d: x87 %.3f / %.3f ms, software %.3f / %.3f ms\n", n, hm, hd, sm, sd
  printf "software / x87: fastest %.2f, median %.2f\n", sm / hm, sd / hd
}'
