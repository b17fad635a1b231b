#!/usr/bin/env bash
# A long session of the real window: does it hold its memory, its file descriptors and its
# processor use while it records for an hour?
#
#   bench/long_run_window.sh [--program PATH] [--minutes M] [--interval S] [--settle S]
#                            [--out DIR]
#
# Starts the end-to-end rig (tests/e2e/pulse_rig.sh: private PulseAudio with the virtual
# microphone "vin", and Xvfb) and plays a CW clip made by cwgen (20 WPM, 750 Hz, white noise
# 10 dB below the tone in 500 Hz) into "vin" over and over, at the level `sonavista --decode
# --gain auto` chooses for it. The program starts in a temporary working folder; then, driven
# through the window like a user (bench/live_window.sh):
#
#   decode-64        "Decode CW", then 64 samples per block in the setup panel: M minutes
#   analyzer-16384   "Stop Decode", then 16384 samples per block: M minutes
#
# Each phase waits --settle seconds (default 10) after the switch, then samples the program
# every --interval seconds (default 60) from its start to its end: resident memory (VmRSS, and
# its parts: private memory such as the heap, pages of libraries and other files, shared
# memory such as the sound server's buffers), open file descriptors, threads, the processor use over the interval just ended (utime +
# stime from /proc/PID/stat, in % of one core) and the machine's load average, since a busy
# machine makes every block cost more. --minutes defaults to 30; --minutes 2 --interval 10
# makes a quick trial.
#
# Writes to --out DIR (default: a new folder under ${TMPDIR:-/tmp}, printed at the start):
#   samples.csv   seconds,phase,minute,rss_kb,anon_kb,file_kb,shmem_kb,fds,threads,cpu_pct,
#                 load1 (cpu_pct is empty for the first sample of a phase, which has no interval
#                 before it)
#   summary.txt   per phase: RSS first and last, over the whole phase and over its second half
#                 (the first minutes include the program settling into the mode), and its parts;
#                 a leak grows the private part, while pages of code run for the first time and
#                 sound buffers used for the first time grow the others up to a bound; the fd
#                 and thread counts, first, last and range; the processor use, mean over the whole
#                 phase and over each half, highest, and the mean load, beside the README's
#                 figure for that mode and size; also printed at the end
#   decode-64.png, analyzer-16384.png   the setup panel with each size picked
#   end-decode-64.png, end-analyzer-16384.png   the screen at the end of each phase
#   program.log   the program's output
# Exits 1 when the program ends or the window cannot be driven.
#
# Needs: what cpu_usage.sh needs, and the cwgen tool built beside the program
# (build/tools/cwgen/cwgen).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
program=$here/../build/sonavista
minutes=30
interval=60
settle=10
out=
while (($#)); do
  case "$1" in
    --program) program=$2; shift 2 ;;
    --minutes) minutes=$2; shift 2 ;;
    --interval) interval=$2; shift 2 ;;
    --settle) settle=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    -h | --help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) echo "long_run_window.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
program=$(realpath "$program")
cwgen=$(dirname "$program")/tools/cwgen/cwgen
for tool in "$program" "$cwgen"; do
  [[ -x "$tool" ]] || { echo "long_run_window.sh: no program at $tool" >&2; exit 2; }
done
[[ -n "$out" ]] || out=$(mktemp -d "${TMPDIR:-/tmp}/long-run-window.XXXXXX")
mkdir -p "$out"
out=$(realpath "$out")
echo "long_run_window.sh: results go to $out"

# shellcheck source=../tests/e2e/pulse_rig.sh
source "$here/../tests/e2e/pulse_rig.sh"
# shellcheck source=live_window.sh
source "$here/live_window.sh"
live_session_start

# A minute of a QSO; its level is set the way --decode's auto gain sets it for the decoder.
"$cwgen" --wpm 20 --pitch 750 --rate 48000 --level -30 --snr 10 --seed 7 --lead 1000 --tail 0 \
  --out "$work/clip.wav" \
  "CQ CQ DE DL1ABC DL1ABC K DL1ABC DE G4XYZ GM OM UR RST 579 579 NAME JOHN QTH LONDON" \
  "HW CPY? <AR> DL1ABC DE G4XYZ <KN> G4XYZ DE DL1ABC R R FB JOHN UR RST 599 NAME HANS" \
  "QTH MUNICH <BT> 73 <SK>" >/dev/null
gain=$("$program" --decode "$work/clip.wav" --gain auto 2>&1 >/dev/null |
  sed -n 's/^sonavista: --gain auto chose \([-+0-9.]*\) dB$/\1/p')
[[ -n "$gain" ]] || { echo "long_run_window.sh: --gain auto found no tone in the clip" >&2; exit 1; }
clip_seconds=$(soxi -D "$work/clip.wav")
repeats=$(awk -v m="$minutes" -v c="$clip_seconds" 'BEGIN { print int(2 * m * 60 / c) + 10 }')
echo "clip: ${clip_seconds} s played $repeats times at ${gain} dB"

# sox feeds pacat through a pipe, so pacat's id is the one to stop; sox ends with the broken
# pipe. A deep buffer, so that a busy machine leaves no gaps in the signal.
sox -q "$work/clip.wav" -r 48000 -c 1 -b 16 -e signed -t raw - vol "${gain}dB" repeat "$repeats" \
  2>/dev/null |
  pacat --playback --latency-msec=250 -d vsink --raw --rate=48000 --channels=1 --format=s16le &
signal_pid=$!

mkdir "$work/home"
(cd "$work/home" && exec "$program") >"$out/program.log" 2>&1 &
program_pid=$!
live_window_wait "$program_pid" || exit 1

csv=$out/samples.csv
echo "seconds,phase,minute,rss_kb,anon_kb,file_kb,shmem_kb,fds,threads,cpu_pct,load1" >"$csv"
clk_tck=$(getconf CLK_TCK)
run_start=${EPOCHREALTIME/[.,]/}

threads() {
  awk '$1 == "Threads:" { print $2 }' "/proc/$program_pid/status"
}

# One line of samples.csv: PHASE MINUTE CPU_PCT.
sample() {
  local now=${EPOCHREALTIME/[.,]/}
  local load _
  read -r load _ </proc/loadavg
  printf '%.1f,%s,%s,%s,%s,%s,%s,%s\n' "$(live_seconds_of $((now - run_start)))" "$1" "$2" \
    "$(live_memory_kb "$program_pid")" "$(live_fd_count "$program_pid")" "$(threads)" "$3" \
    "$load" >>"$csv"
}

# Samples the program every interval for the phase's minutes; the ticks are read at deadlines
# counted from the phase's start, so the intervals do not drift by the time sampling takes.
run_phase() {
  local phase=$1 steps i t0 c0 t1 c1 cpu
  steps=$(awk -v m="$minutes" -v s="$interval" 'BEGIN { print int(m * 60 / s + 0.5) }')
  sleep "$settle"
  live_alive "$program_pid" "$out/program.log" || return 1
  t0=${EPOCHREALTIME/[.,]/}
  c0=$(live_cpu_ticks "$program_pid")
  local start=$t0
  sample "$phase" 0 ""
  for ((i = 1; i <= steps; ++i)); do
    local due=$((start + i * interval * 1000000)) now=${EPOCHREALTIME/[.,]/}
    ((due > now)) && sleep "$(live_seconds_of $((due - now)))"
    live_alive "$program_pid" "$out/program.log" || return 1
    t1=${EPOCHREALTIME/[.,]/}
    c1=$(live_cpu_ticks "$program_pid")
    cpu=$(awk -v c="$((c1 - c0))" -v us="$((t1 - t0))" -v hz="$clk_tck" \
      'BEGIN { printf "%.2f", 100 * c / hz / (us / 1e6) }')
    sample "$phase" "$(awk -v i="$i" -v s="$interval" 'BEGIN { print i * s / 60 }')" "$cpu"
    t0=$t1
    c0=$c1
  done
  rig_screenshot "$out/end-$phase.png"
}

live_enter_decode || exit 1
live_choose_size 64 "$out/decode-64.png" || exit 1
echo "decode-64: $minutes minutes"
run_phase decode-64 || exit 1

live_toggle_decode || exit 1  # "Stop Decode": the analyzer at its presets, 4096 samples
sleep 2
live_choose_size 16384 "$out/analyzer-16384.png" || exit 1
echo "analyzer-16384: $minutes minutes"
run_phase analyzer-16384 || exit 1

# The README's processor figure for a mode and size, from its table of measured figures.
readme_cpu() {
  awk -F'|' -v row="$1" '{ gsub(/^ +| +$/, "", $2) } $2 == row { gsub(/[ %]/, "", $3); print $3 }' \
    "$here/../README.md"
}

{
  echo "Long run of the window: $minutes minutes per phase, a sample every $interval s"
  for phase in decode-64 analyzer-16384; do
    case "$phase" in
      decode-64) reference=$(readme_cpu "Decode CW, 64 samples") ;;
      analyzer-16384) reference=$(readme_cpu "Analyzer, 16384 samples") ;;
    esac
    awk -F, -v p="$phase" -v ref="${reference:-}" '
      $2 != p { next }
      {
        n++; rss[n] = $4; anon[n] = $5; file[n] = $6; shmem[n] = $7; fds[n] = $8; thr[n] = $9
        cpu[n] = $10; load[n] = $11
      }
      function range(a, label, unit,   i, lo, hi) {
        lo = hi = a[1]
        for (i = 2; i <= n; i++) { if (a[i] < lo) lo = a[i]; if (a[i] > hi) hi = a[i] }
        printf "  %-10s first %d%s, last %d%s (%+d), range %d..%d%s\n", label, a[1], unit, \
          a[n], unit, a[n] - a[1], lo, hi, unit
      }
      function mean(a, from, to,   i, sum, m) {
        for (i = from; i <= to; i++) if (a[i] != "") { sum += a[i]; m++ }
        return m ? sum / m : 0
      }
      END {
        if (!n) exit
        half = int((n + 1) / 2)
        printf "%-15s %d samples\n", p, n
        range(rss, "RSS", " kB")
        printf "  %-10s second half: from %d kB to %d kB (%+d kB)\n", "", rss[half], rss[n], \
          rss[n] - rss[half]
        range(anon, " private", " kB")
        range(file, " files", " kB")
        range(shmem, " shared", " kB")
        range(fds, "open fds", "")
        range(thr, "threads", "")
        for (i = 2; i <= n; i++) if (cpu[i] > cmax) cmax = cpu[i]
        printf "  %-10s mean %.2f %% (first half %.2f %%, second half %.2f %%), highest %.2f %% of one core", \
          "CPU", mean(cpu, 2, n), mean(cpu, 2, half), mean(cpu, half + 1, n), cmax
        if (ref != "") printf "; README: %s %%", ref
        printf "\n  %-10s mean load average %.1f (first half %.1f, second half %.1f)\n", "machine", \
          mean(load, 1, n), mean(load, 1, half), mean(load, half + 1, n)
      }' "$csv"
  done
} | tee "$out/summary.txt"
