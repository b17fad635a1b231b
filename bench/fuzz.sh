#!/usr/bin/env bash
# Runs every libFuzzer harness (or the ones named) for a while, one after the other, and reports
# per harness: executions, executions per second, corpus size, and findings by kind. New inputs
# that widen coverage go to a scratch corpus; a crash, hang or sanitizer report leaves its input
# under build-fuzz/findings/<harness>/, to be kept as a regression case in
# tests/fuzz/corpus/<harness>/regression/. The full output of each run is build-fuzz/<harness>.log.
# libFuzzer stops at the first finding, so a harness that found something ran for less than the
# time asked (the "seconds" column).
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

# Counts the artifacts of this run in $findings whose names start with $1.
found() { find "$findings" -type f -name "$1*" -newer "$findings/.run" | wc -l; }

# The machine may be shared: "cpu s" is the processor time the harness got in its "seconds".
TIMEFORMAT='%0R %0U'
printf '%-14s %11s %7s %7s %7s %7s %7s %7s %7s %7s %s\n' harness executions exec/s seconds "cpu s" \
  corpus crashes hangs oom leaks "sanitizer reports"
for name in "${harnesses[@]}"; do
  scratch=build-fuzz/corpus/$name findings=build-fuzz/findings/$name
  mkdir -p "$scratch" "$findings"
  log=build-fuzz/$name.log
  # -timeout: an input that takes longer than 10 s is a hang; -rss_limit_mb: 2 GB is a leak.
  # nice: the machine is shared, and the figures are per harness, not per machine.
  touch "$findings/.run"
  { time nice -n 10 build-fuzz/fuzz/fuzz_"$name" "$scratch" "tests/fuzz/corpus/$name" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings/" >"$log" 2>&1 || true; } 2>"$log.time"
  read -r wall cpu <"$log.time"
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  corpus=$(grep -o 'corp: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || true)
  reports=$(grep -c 'ERROR: AddressSanitizer\|ERROR: LeakSanitizer\|runtime error:' "$log" || true)
  printf '%-14s %11s %7s %7s %7s %7s %7s %7s %7s %7s %s\n' "$name" "${execs:-?}" "${speed:-?}" \
    "$wall" "$cpu" "${corpus:-?}" "$(found crash-)" "$(found timeout-)" "$(found oom-)" \
    "$(found leak-)" "$reports"
done
