#!/usr/bin/env bash
# CI smoke run of the fuzz harnesses: each replays its whole corpus (the seeds and every kept
# crash) and then fuzzes for a few seconds. Any sanitizer report or crash fails the run.
#
#   tests/fuzz/smoke.sh BUILD_DIR [SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1 seconds=${2:-10}
status=0
for harness in "$build"/fuzz/fuzz_*; do
  name=${harness##*/fuzz_}
  scratch=$(mktemp -d)
  if ! "$harness" "$scratch" "$here/corpus/$name" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$scratch/" >"$scratch/log" 2>&1; then
    echo "fuzz smoke: $name failed:" >&2
    tail -40 "$scratch/log" >&2
    status=1
  else
    echo "fuzz smoke: $name ok, $(grep -o 'stat::number_of_executed_units: [0-9]*' "$scratch/log" | grep -o '[0-9]*$') runs"
  fi
  rm -rf "$scratch"
done
exit $status
