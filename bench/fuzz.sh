#!/usr/bin/env bash
# Runs every libFuzzer harness (or the ones named) for a while and reports executions and
# findings per harness. New inputs that widen coverage go to a scratch corpus; a crash, hang or
# sanitizer report leaves its input under build-fuzz/findings/<harness>/, to be kept as a
# regression case in tests/fuzz/corpus/<harness>/.
#
#   bench/fuzz.sh [--seconds N] [HARNESS...]      (default 600 seconds each, all harnesses)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=600
if [[ "${1:-}" == "--seconds" ]]; then seconds=$2; shift 2; fi

cmake --preset fuzz >/dev/null
cmake --build build-fuzz -j2 >/dev/null
mapfile -t harnesses < <(if (($#)); then printf '%s\n' "$@"; else
  ls tests/fuzz/*_fuzz.cpp | xargs -n1 basename | sed 's/_fuzz\.cpp$//'; fi)

printf '%-14s %12s %8s %8s %s\n' harness executions exec/s findings "coverage"
for name in "${harnesses[@]}"; do
  scratch=build-fuzz/corpus/$name findings=build-fuzz/findings/$name
  mkdir -p "$scratch" "$findings"
  log=build-fuzz/$name.log
  # -timeout: an input that takes longer than 10 s is a hang; -rss_limit_mb: 2 GB is a leak.
  build-fuzz/fuzz/fuzz_"$name" "$scratch" "tests/fuzz/corpus/$name" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings/" >"$log" 2>&1 || true
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1)
  found=$(find "$findings" -type f | wc -l)
  printf '%-14s %12s %8s %8s %s\n' "$name" "${execs:-?}" "${speed:-?}" "$found" "${cov:-?}"
done
