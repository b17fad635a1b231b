#!/usr/bin/env bash
# Runs the whole test suite several times in a row while a build of the program keeps the
# processor busy beside it, and reports pass or fail for each run: the suite must hold on a
# loaded machine.
#
#   bench/suite_repeat.sh [--runs N] [--build DIR] [--jobs J] [--load-jobs J] [--logs DIR]
#
# --runs N        how many times ctest runs (default 10)
# --build DIR     the configured build folder whose tests run (default: build of this checkout;
#                 it must be built already)
# --jobs J        ctest -j (default 2)
# --load-jobs J   compile jobs of the build beside it (default 2); it builds this checkout
#                 into a temporary folder without the compiler cache, cleans and starts over
#                 until the last run ends
# --logs DIR      keeps each run's ctest output as run-N.log (default: a temporary folder,
#                 kept when a run fails)
#
# Prints one line per run and a summary; exits 1 when any run failed.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_dir=$(cd "$here/.." && pwd)
runs=10
build=$source_dir/build
jobs=2
load_jobs=2
logs=
while (($#)); do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --load-jobs) load_jobs=$2; shift 2 ;;
    --logs) logs=$2; shift 2 ;;
    -h | --help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) echo "suite_repeat.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
[[ -f "$build/CTestTestfile.cmake" ]] ||
  { echo "suite_repeat.sh: no configured build in $build" >&2; exit 2; }
keep_logs=1
if [[ -z "$logs" ]]; then
  logs=$(mktemp -d "${TMPDIR:-/tmp}/suite-repeat.XXXXXX")
  keep_logs=0
fi
mkdir -p "$logs"

load_dir=$(mktemp -d "${TMPDIR:-/tmp}/suite-repeat-load.XXXXXX")
load_pid=
stop_load() {
  if [[ -n "$load_pid" ]]; then
    # The build loop runs in a process group of its own: stop it with every compiler it started.
    kill -- "-$load_pid" 2>/dev/null || true
    wait "$load_pid" 2>/dev/null || true
  fi
  rm -rf "$load_dir"
}
trap stop_load EXIT

# The load: configure once, then build, clean and build again without end. The count of
# compiled files shows that the load really ran.
# shellcheck disable=SC2016 # the inner script expands its own arguments
setsid bash -c '
  set -u
  cmake -S "$1" -B "$2/tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSONAVISTA_BUILD_TESTS=ON -DSONAVISTA_BUILD_BENCH=ON >"$2/configure.log" 2>&1 || exit 1
  while true; do
    CCACHE_DISABLE=1 cmake --build "$2/tree" -j "$3" >>"$2/build.log" 2>&1 || exit 1
    cmake --build "$2/tree" --target clean >/dev/null 2>&1
  done
' load "$source_dir" "$load_dir" "$load_jobs" </dev/null &
load_pid=$!

echo "suite: $build, ctest -j$jobs, $runs runs; load: a build of $source_dir with -j$load_jobs"
failed_runs=0
for ((run = 1; run <= runs; ++run)); do
  if ! kill -0 "$load_pid" 2>/dev/null; then
    echo "suite_repeat.sh: the load build stopped; see $load_dir" >&2
    trap - EXIT
    exit 1
  fi
  log=$logs/run-$run.log
  start=$(date +%s)
  status=0
  ctest --test-dir "$build" -j "$jobs" --output-on-failure >"$log" 2>&1 || status=$?
  seconds=$(($(date +%s) - start))
  summary=$(grep -E '^[0-9]+% tests passed' "$log" || echo "no summary (ctest exit $status)")
  if ((status == 0)); then
    printf 'run %2d: PASS  %4d s  %s\n' "$run" "$seconds" "$summary"
  else
    failed_runs=$((failed_runs + 1))
    failed=$(sed -n '/The following tests FAILED:/,$p' "$log" | grep -E '^\s+[0-9]+ - ' |
      sed -E 's/^\s+[0-9]+ - //' | paste -sd ',' -)
    printf 'run %2d: FAIL  %4d s  %s; failed: %s (log: %s)\n' "$run" "$seconds" "$summary" \
      "${failed:-?}" "$log"
    keep_logs=1
  fi
done
compiled=$(grep -c 'Building CXX object' "$load_dir/build.log" 2>/dev/null || true)
echo "$((runs - failed_runs)) of $runs runs passed; the build beside them compiled" \
  "${compiled:-0} files meanwhile"
if ((keep_logs)); then echo "logs: $logs"; else rm -rf "$logs"; fi
((failed_runs == 0))
