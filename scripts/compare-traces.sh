#!/usr/bin/env bash
# Replays every recorded race in tests/tools/traces with each racesim given and
# fails unless every trace and road snapshot equals the first one's byte for
# byte. A racesim may be a command with arguments, e.g. behind an emulator:
#   scripts/compare-traces.sh build/tools/racesim \
#     "qemu-aarch64 -L /usr/aarch64-linux-gnu build-arm64/tools/racesim"
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ $# -lt 2 ]]; then
  echo "usage: $0 RACESIM OTHER_RACESIM..." >&2
  exit 2
fi
racesims=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0
for script in tests/tools/traces/*.script; do
  name=$(basename "$script" .script)
  for i in "${!racesims[@]}"; do
    mkdir -p "$work/$name/$i/snaps"
    # Word splitting is wanted: the racesim may be an emulator and its program.
    # shellcheck disable=SC2086
    ${racesims[$i]} --snap-dir "$work/$name/$i/snaps" "$script" >"$work/$name/$i/trace.csv"
  done
  rows=$(($(wc -l <"$work/$name/0/trace.csv") - 1))
  snaps=$(find "$work/$name/0/snaps" -type f | wc -l)
  for i in "${!racesims[@]}"; do
    [[ $i -eq 0 ]] && continue
    if diff -rq "$work/$name/0" "$work/$name/$i" >/dev/null; then
      echo "$name: $rows rows, $snaps snapshots: ${racesims[$i]} gives the same bytes as ${racesims[0]}"
    else
      echo "$name: ${racesims[$i]} differs from ${racesims[0]}:"
      diff -r "$work/$name/0" "$work/$name/$i" | head -n 6 || true
      failed=1
    fi
  done
done
exit "$failed"
