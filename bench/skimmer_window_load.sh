#!/usr/bin/env bash
# What the Skimmer window costs while it skims a busy band: the real program's processor use and
# resident memory, sampled while a passband of 20 stations plays for an hour.
#
#   bench/skimmer_window_load.sh [--program PATH] [--seconds S] [--interval S] [--decode]
#                                [--perf] [--out DIR]
#
# Renders a passband of 20 CW stations in 3 kHz (300-3000 Hz, -2 to +22 dB, 16 to 35 WPM,
# contest calls sent over and over; shaped receiver noise) with cwscene at 48000 Hz, and plays
# it in a loop into the virtual microphone "vin" of the end-to-end rig (tests/e2e/pulse_rig.sh:
# a private PulseAudio server and Xvfb with openbox; stopping the rig removes its modules). The
# program starts once in a temporary working folder to write its settings file, which then gets
# the "Skimmer" box checked (line 33); started again, it opens the Skimmer window beside the main
# window, which stays in its start-up state (the analyzer, 4096 samples), or with --decode
# switches to "Decode CW" (256 samples) through its menu.
#
# Every --interval seconds (default 10) for --seconds (default 3600) it reads the program's
# utime + stime (all threads, /proc/PID/stat) and VmRSS, and prints one line of the table:
#
#   seconds  cpu_%  rss_MB  load1
#
# (cpu_% is the share of one core over the interval just ended; load1 the machine's load
# average, since a busy machine makes every block cost more). At the end, the summary: the mean
# share of one core over the whole run and over its last 10 minutes, RSS at the start (the
# first sample after the first minute, once the stations are found and the code is paged in), at
# the end, and its slope in MB per hour (least squares over the samples after the first minute).
#
# --perf also records where the processor time goes, with perf's call graphs, over the 60 s
# after the first minute (the run must be longer than two minutes): perf.data, and perf.txt
# with the functions by their own time and by the time spent in them and what they call.
#
# Writes to --out DIR (default: a new folder under ${TMPDIR:-/tmp}, printed at the start):
# samples.csv, summary.txt, program.log, skimmer-start.png and skimmer-end.png (the Skimmer
# window after the first minute and at the end). Everything it started is stopped on exit,
# on Ctrl-C and on a TERM signal. Exits 1 when the program ends or its window does not open.
#
# Example: a 5-minute trial
#   bench/skimmer_window_load.sh --seconds 300
#
# Needs: what cpu_usage.sh needs, cwscene built beside the program
# (build/tools/cwscene/cwscene), and for --perf the perf tool (linux-perf).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
program=$here/../build/sonavista
seconds=3600
interval=10
decode=0
perf=0
out=
while (($#)); do
  case "$1" in
    --program) program=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --interval) interval=$2; shift 2 ;;
    --decode) decode=1; shift ;;
    --perf) perf=1; shift ;;
    --out) out=$2; shift 2 ;;
    -h | --help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) echo "skimmer_window_load.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
program=$(realpath "$program")
cwscene=$(dirname "$program")/tools/cwscene/cwscene
for tool in "$program" "$cwscene"; do
  [[ -x "$tool" ]] || { echo "skimmer_window_load.sh: no program at $tool" >&2; exit 2; }
done
[[ -n "$out" ]] || out=$(mktemp -d "${TMPDIR:-/tmp}/skimmer-window-load.XXXXXX")
mkdir -p "$out"
out=$(realpath "$out")
echo "skimmer_window_load.sh: results go to $out"

# shellcheck source=../tests/e2e/pulse_rig.sh
source "$here/../tests/e2e/pulse_rig.sh"
# shellcheck source=live_window.sh
source "$here/live_window.sh"
rig_start --wm
work=$(mktemp -d)
signal_pid=
program_pid=
perf_pid=
# perf ends first, so that it writes its data while the program still runs.
stop_all() {
  if [[ -n "$perf_pid" ]]; then
    kill -INT "$perf_pid" 2>/dev/null
    wait "$perf_pid" 2>/dev/null
  fi
  live_session_end
}
trap stop_all EXIT
# Ctrl-C and TERM end the script through its EXIT trap, which stops what it started.
trap 'exit 130' INT
trap 'exit 143' TERM HUP

# Two minutes of the band; the stations key their calls over and over, so the loop's seam is
# only a gap of a few seconds in some of them.
awk 'BEGIN {
  print "rate 48000"; print "seconds 120"; print "noise shaped"; print "seed 22"
  for (i = 0; i < 20; i++) {
    call = sprintf("%c%d%c%c", 75 + i % 4, i % 10, 65 + (i * 7) % 26, 65 + (i * 11) % 26)
    printf "station pitch=%d wpm=%d snr=%d start=%.1f end=119.5 text=\"CQ TEST %s %s TEST\" repeat\n",
      300 + 135 * i + 9 * (i % 3), 16 + (i * 7) % 20, -2 + (i * 5) % 25, 0.5 + (i % 6) * 0.7, call, call
  }
}' >"$work/band.scene"
"$cwscene" "$work/band.scene" "$work/band.wav" >/dev/null
repeats=$((seconds / 120 + 5))

# A first run writes the settings file; then the "Skimmer" box is checked in it.
mkdir "$work/home"
(cd "$work/home" && exec "$program") >"$out/program.log" 2>&1 &
program_pid=$!
live_window_wait "$program_pid" || exit 1
rig_activate "$LIVE_WINDOW" || exit 1
xdotool key alt+F4
wait_for "the first run to end after its close box" 30 rig_process_ended "$program_pid" || exit 1
wait "$program_pid" || true
program_pid=
[[ $(wc -l <"$work/home/SpecDisplay.pos") -ge 33 ]] || {
  echo "skimmer_window_load.sh: the settings file has no line 33" >&2
  exit 1
}
sed -i '33s/.*/ 1 \r/' "$work/home/SpecDisplay.pos"

# sox feeds pacat through a pipe, so pacat's id is the one to stop; sox ends with the broken
# pipe. A deep buffer, so that a busy machine leaves no gaps in the signal.
sox -q "$work/band.wav" -t raw - repeat "$repeats" 2>/dev/null |
  pacat --playback --latency-msec=250 -d vsink --raw --rate=48000 --channels=1 --format=s16le &
signal_pid=$!

(cd "$work/home" && exec "$program") >>"$out/program.log" 2>&1 &
program_pid=$!
wait_for "the Skimmer window to be mapped" 60 rig_windows_at_least 1 '^Skimmer$' || {
  echo "skimmer_window_load.sh: no Skimmer window; the program's output:" >&2
  cat "$out/program.log" >&2
  exit 1
}
skimmer_window=$(rig_windows '^Skimmer$' | head -n1)
if ((decode)); then
  live_window_wait "$program_pid" || exit 1
  live_enter_decode || exit 1
fi

csv=$out/samples.csv
echo "seconds,cpu_pct,rss_kb,load1" >"$csv"
clk_tck=$(getconf CLK_TCK)
steps=$((seconds / interval))
printf '%8s %7s %8s %6s\n' seconds cpu_% rss_MB load1
# The ticks are read at deadlines counted from the start, so the intervals do not drift by the
# time sampling takes.
start=${EPOCHREALTIME/[.,]/}
t0=$start
c0=$(live_cpu_ticks "$program_pid")
shot_taken=0
for ((i = 1; i <= steps; ++i)); do
  due=$((start + i * interval * 1000000))
  now=${EPOCHREALTIME/[.,]/}
  ((due > now)) && sleep "$(live_seconds_of $((due - now)))"
  live_alive "$program_pid" "$out/program.log" || exit 1
  t1=${EPOCHREALTIME/[.,]/}
  c1=$(live_cpu_ticks "$program_pid")
  rss=$(awk '$1 == "VmRSS:" { print $2 }' "/proc/$program_pid/status")
  read -r load _ </proc/loadavg
  elapsed=$(live_seconds_of $((t1 - start)))
  cpu=$(awk -v c="$((c1 - c0))" -v us="$((t1 - t0))" -v hz="$clk_tck" \
    'BEGIN { printf "%.2f", 100 * c / hz / (us / 1e6) }')
  echo "$elapsed,$cpu,$rss,$load" >>"$csv"
  printf '%8.0f %7.2f %8.1f %6s\n' "$elapsed" "$cpu" "$(awk -v k="$rss" 'BEGIN { print k / 1024 }')" "$load"
  if ((!shot_taken && i * interval >= 60)); then
    /usr/bin/import -display "$DISPLAY" -window "$skimmer_window" "$out/skimmer-start.png" 2>/dev/null || true
    shot_taken=1
    if ((perf)); then
      perf record -F 499 --call-graph dwarf,16384 -p "$program_pid" -o "$out/perf.data" \
        -- sleep 60 >/dev/null 2>"$out/perf.log" &
      perf_pid=$!
    fi
  fi
  if [[ -n "$perf_pid" ]] && ! kill -0 "$perf_pid" 2>/dev/null; then
    wait "$perf_pid" || echo "skimmer_window_load.sh: perf failed: $(cat "$out/perf.log")" >&2
    perf_pid=
    # head closes the pipe early, which pipefail would take for a failure.
    {
      echo "By their own time:"
      perf report -i "$out/perf.data" --no-children --sort dso,sym --stdio -g none 2>/dev/null |
        grep '^ *[0-9]' | head -40 || true
      echo
      echo "By the time in them and what they call:"
      perf report -i "$out/perf.data" --children --sort sym --stdio -g none 2>/dev/null |
        grep '^ *[0-9]' | head -60 || true
    } >"$out/perf.txt"
  fi
  t0=$t1
  c0=$c1
done
/usr/bin/import -display "$DISPLAY" -window "$skimmer_window" "$out/skimmer-end.png" 2>/dev/null || true

awk -F, -v total="$seconds" -v interval="$interval" '
  NR == 1 { next }
  {
    n++; t[n] = $1; cpu[n] = $2; rss[n] = $3 / 1024; load[n] = $4
    if (rss[n] > high) high = rss[n]
  }
  END {
    if (!n) { print "no samples"; exit }
    for (i = 1; i <= n; i++) {
      all += cpu[i]; loads += load[i]
      # The intervals that end in the last 10 minutes (the sample times lag their deadlines).
      if (t[i] > t[n] - 600 + interval / 2) { last += cpu[i]; lastN++ }
      if (t[i] > 60) {
        if (!first) first = i
        m++; st += t[i]; sr += rss[i]; stt += t[i] * t[i]; str += t[i] * rss[i]
      }
    }
    printf "Skimmer window, 20 stations in 3 kHz at 48000 Hz: %d s, a sample every %d s\n", t[n], interval
    printf "  CPU   mean %.2f %% of one core over the run, %.2f %% over its last %d s\n", \
      all / n, last / lastN, lastN * interval
    if (m >= 2) {
      slope = (m * str - st * sr) / (m * stt - st * st)
      printf "  RSS   %.1f MB at %d s, %.1f MB at the end, highest %.1f MB; slope %+.2f MB per hour\n", \
        rss[first], t[first], rss[n], high, slope * 3600
    } else {
      printf "  RSS   %.1f MB at the end (too short a run for a slope)\n", rss[n]
    }
    printf "  load  mean load average of the machine %.1f\n", loads / n
  }' "$csv" | tee "$out/summary.txt"
