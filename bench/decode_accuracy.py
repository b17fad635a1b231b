#!/usr/bin/env python3
"""Character error rate and speed of the headless CW decoder over a grid of generated clips.

Clips. Every clip is keyed by cwgen from the same QSO-like text (calls, RST, names, Q-codes,
numbers, prosigns; 229 symbols) at 12, 18, 25, 32 and 40 WPM, clean and with white noise at
+10, +3 and 0 dB SNR in 500 Hz, each without and with timing jitter (0.1 of an element), and
is decoded by `sonavista --decode` with the default presets (256 samples at 48000 Hz) and with
`--alt` ("Alt Decode Setup", 128 samples at 11025 Hz). The pitch steps through 600..900 Hz
from clip to clip, and each clip has its own fixed seed, so every run hears the same audio.
Pitch sweeps decode 25 WPM clips, clean and at +10 dB SNR, from 600 to 900 Hz in 25 Hz steps.
Every clip starts with 1.5 s of silence: decode mode holds its input for its first second, so
that second falls on silence rather than on the first word. No dictionary is used.

Levels. Clean clips are keyed at -6 dBFS, noisy clips at -30 dBFS so that the noise (0 dB SNR
in 500 Hz is about -16 dBFS RMS over 24 kHz) does not clip in the file. The detector compares
each bin with a fixed line in the plot (y 880), so the level of the audio decides what crosses
it; an operator sets the receiver's audio (or clicks the line) until the tone crosses the line
and the noise does not. The script plays that operator with `--gain`: for each setup and
condition it decodes calibration clips of their own (25 WPM, no jitter; clean ones at 600, 700,
825 and 900 Hz with gains from +3 to -24 dB in 3 dB steps, noisy ones on the centre of an FFT
bin with gains from -3 to +12 dB in 1 dB steps) and keeps the gain with the fewest errors (the
one nearest to 0 dB among equals). Every decode adds to that gain the loss of its pitch between
two bin centres (rectangular window: -20 log10 |sinc(offset in bins)|, up to 3.9 dB), which
puts the tone's peak at the same height in the plot whatever its pitch. The calibration sweeps
are printed too, and the clean pitch sweep is shown with and without the gain.

Error rate. Both the reference and the decoded text lose their separators (spaces and the
"_" of the word handling), and a prosign such as <AR> counts as one symbol. The reference also
loses its first word: the decoder learns the speed from the first marks (the first mark is
always a dash), so the first word is warm-up. The decoded stream's warm-up is skipped by a
free-start alignment: the error count is the smallest Levenshtein distance between the
reference without its first word and any suffix of the decoded stream. Whatever the decoder
printed before that suffix costs nothing, every reference symbol after the first word must be
matched, and everything printed after the matched part counts as inserted. CER = errors /
reference symbols, summed over the clips of a cell before dividing.

Speed. Each decode is timed by the CPU time (user + system) of the decoder process from
getrusage, which includes the start-up of the process, reading the file and, for --alt,
resampling it to 11025 Hz; the multiple of real time is the total audio duration of the grid
/ the total CPU time of its decodes. As other work on the machine inflates CPU times too, the
goal is judged on the best of three decodes of two long clips (clean and +10 dB SNR). The decoder
is single-threaded (OMP_NUM_THREADS=1 keeps the resampler on one thread too).

Usage: decode_accuracy.py SONAVISTA CWGEN [--quick] [--show] [--csv FILE] [--keep DIR]
"""

import argparse
import math
import os
import random
import re
import resource
import shutil
import subprocess
import sys
import tempfile
import time

TEXT = (
    "CQ CQ CQ DE DL1ABC DL1ABC PSE K "
    "DL1ABC DE G4XYZ GM OM TNX FER CALL UR RST 579 579 <BT> NAME JOHN QTH LONDON <BT> "
    "HW CPY? <AR> DL1ABC DE G4XYZ <KN> "
    "G4XYZ DE DL1ABC R R FB JOHN UR RST 599 5NN <BT> NAME HANS QTH NR MUNICH <BT> "
    "RIG IC7300 PWR 100W ANT DIPOLE <BT> WX SUNNY TEMP 22C <BT> QSL VIA BURO 73 ES GL "
    "<AR> G4XYZ DE DL1ABC <SK> EE"
)

SPEEDS = [12, 18, 25, 32, 40]
# (name, SNR in 500 Hz; None = clean)
CONDITIONS = [("clean", None), ("+10 dB", 10.0), ("+3 dB", 3.0), ("0 dB", 0.0)]
JITTERS = [0.0, 0.1]
GRID_PITCHES = [600, 650, 700, 750, 800, 850, 900]
SWEEP_PITCHES = list(range(600, 901, 25))
NOISY_SWEEP_CONDITION, NOISY_SWEEP_SNR = "+10 dB", 10.0
CLEAN_LEVEL_DBFS = -6.0
NOISY_LEVEL_DBFS = -30.0
# Clean calibration: off-centre and centred pitches, levels from 3 dB louder to 24 dB softer.
CLEAN_CALIBRATION_PITCHES = [600, 700, 825, 900]
CLEAN_CALIBRATION_GAINS = list(range(-24, 4, 3))
NOISY_CALIBRATION_GAINS = list(range(-3, 13))
CALIBRATION_WPM = 25
LEAD_MS = 1500
# The speed clips: the text this many times over (about 5 minutes at 25 WPM), decoded this
# many times each.
SPEED_REPEATS = 5
SPEED_RUNS = 3


class Setup:
    def __init__(self, name, args, fft_size, rate, calibration_pitch):
        self.name = name
        self.args = args
        self.bin_hz = rate / fft_size
        self.calibration_pitch = calibration_pitch

    def scallop_db(self, pitch):
        """Level lost by a tone between two bin centres (rectangular window)."""
        offset = abs(pitch / self.bin_hz - round(pitch / self.bin_hz))
        if offset == 0:
            return 0.0
        return -20 * math.log10(abs(math.sin(math.pi * offset) / (math.pi * offset)))


# Calibration pitches on a bin centre: 4 x 187.5 Hz and 9 x 86.13 Hz.
SETUPS = [Setup("default", [], 256, 48000, 750), Setup("alt", ["--alt"], 128, 11025, 775.2)]

TOKEN = re.compile(r"<[A-Z]+>|.", re.S)


def symbols(text):
    """The character stream without separators; a prosign is one symbol."""
    return [t for t in TOKEN.findall(text) if t not in (" ", "_", "\n", "\r", "\t")]


def reference_after_first_word(text):
    return symbols(text.split(" ", 1)[1])


def free_start_distance(ref, hyp):
    """min over k of Levenshtein(ref, hyp[k:]): the decoder's warm-up costs nothing.

    Myers' bit-parallel edit distance in its search form (the top row of the table is zero, so
    the alignment may start anywhere in hyp), read at the end of hyp, so that whatever the
    decoder printed after the matched part counts as inserted. One big integer holds a column.
    """
    m = len(ref)
    if m == 0:
        return 0
    full = (1 << m) - 1
    peq = {}
    for i, symbol in enumerate(ref):
        peq[symbol] = peq.get(symbol, 0) | (1 << i)
    pv, mv, score, top = full, 0, m, 1 << (m - 1)
    for symbol in hyp:
        eq = peq.get(symbol, 0)
        xv = eq | mv
        xh = (((eq & pv) + pv) ^ pv) | eq
        ph = mv | (~(xh | pv) & full)
        mh = pv & xh
        if ph & top:
            score += 1
        elif mh & top:
            score -= 1
        ph = (ph << 1) & full
        mh = (mh << 1) & full
        pv = mh | (~(xv | ph) & full)
        mv = ph & xv
    return score


def free_start_distance_by_table(ref, hyp):
    """The same by the textbook table, to check the fast one."""
    prev = [0] * (len(hyp) + 1)
    for i, r in enumerate(ref, 1):
        cur = [i] + [0] * len(hyp)
        for j in range(1, len(hyp) + 1):
            cur[j] = min(prev[j - 1] + (hyp[j - 1] != r), prev[j] + 1, cur[j - 1] + 1)
        prev = cur
    return prev[-1]


def check_distance():
    rng = random.Random(7)
    for _ in range(300):
        ref = [rng.choice("ET<A") for _ in range(rng.randint(0, 12))]
        hyp = [rng.choice("ETNA") for _ in range(rng.randint(0, 16))]
        if free_start_distance(ref, hyp) != free_start_distance_by_table(ref, hyp):
            sys.exit(f"edit distance self-check failed on {ref} / {hyp}")


class Runner:
    def __init__(self, sonavista, cwgen, workdir):
        self.sonavista = sonavista
        self.cwgen = cwgen
        self.workdir = workdir
        self.env = dict(os.environ, OMP_NUM_THREADS="1")
        # A dictionary that does not exist: no splits or joins, the same text on every machine.
        self.no_dict = os.path.join(workdir, "no-dict.txt")
        self.cpu = {}
        self.wall = {}
        self.audio = {}

    def generate(self, path, wpm, pitch, snr, jitter, seed, repeats=1):
        args = [self.cwgen, "--wpm", str(wpm), "--pitch", str(pitch), "--seed", str(seed),
                "--lead", str(LEAD_MS), "--jitter", str(jitter), "--out", path]
        if snr is None:
            args += ["--level", str(CLEAN_LEVEL_DBFS)]
        else:
            args += ["--level", str(NOISY_LEVEL_DBFS), "--snr", str(snr)]
        out = subprocess.run(args + [TEXT] * repeats, capture_output=True, text=True, check=True)
        if "clipped" in out.stderr:
            sys.exit("cwgen clipped a clip: " + out.stderr)
        match = re.search(r"\(([0-9.]+) s at", out.stdout)
        if not match:
            sys.exit("cannot read the clip length from cwgen's output: " + out.stdout)
        return float(match.group(1))

    def decode(self, path, setup, gain, seconds, account):
        """Decoded text; CPU and wall time are added to `account`."""
        args = [self.sonavista, "--decode", path, "--dict", self.no_dict] + setup.args
        if gain:
            args += ["--gain", f"{gain:.1f}"]
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        start = time.perf_counter()
        out = subprocess.run(args, capture_output=True, text=True, cwd=self.workdir,
                             env=self.env)
        wall = time.perf_counter() - start
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        if out.returncode != 0:
            sys.exit(f"decoder failed ({out.returncode}) on {path}: {out.stderr}")
        cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
        self.cpu[account] = self.cpu.get(account, 0.0) + cpu
        self.wall[account] = self.wall.get(account, 0.0) + wall
        self.audio[account] = self.audio.get(account, 0.0) + seconds
        return out.stdout


def percent(errors, length):
    return 100.0 * errors / length if length else float("nan")


def print_table(title, rows, columns, cell, width=9):
    print(title)
    width = max(width, max(len(c) for c in columns) + 1)
    print(f"{'':>8}" + "".join(f"{c:>{width}}" for c in columns))
    for row in rows:
        print(f"{row:>8}" + "".join(f"{cell(row, c):>{width}}" for c in columns))
    print()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("sonavista")
    parser.add_argument("cwgen")
    parser.add_argument("--quick", action="store_true",
                        help="25 and 40 WPM without jitter, fewer sweeps (a quick look)")
    parser.add_argument("--csv", help="write one line per grid decode to this file")
    parser.add_argument("--keep", help="keep the clips and decoded texts in this folder")
    parser.add_argument("--show", action="store_true", help="print every decoded text")
    options = parser.parse_args()
    check_distance()

    speeds = [25, 40] if options.quick else SPEEDS
    jitters = [0.0] if options.quick else JITTERS
    sweep_pitches = SWEEP_PITCHES[::3] if options.quick else SWEEP_PITCHES
    workdir = options.keep or tempfile.mkdtemp(prefix="decode-accuracy-")
    os.makedirs(workdir, exist_ok=True)
    runner = Runner(os.path.abspath(options.sonavista), os.path.abspath(options.cwgen), workdir)
    ref = reference_after_first_word(TEXT)
    started = time.perf_counter()

    def clip_path(name):
        return os.path.join(workdir, name + ".wav")

    def done_with(path):
        if not options.keep:
            os.remove(path)

    def errors_of(text, label):
        errors = free_start_distance(ref, symbols(text))
        if options.show:
            print(f"[{label}] CER {percent(errors, len(ref)):.1f} %\n{text.strip()}\n")
        return errors

    # Gain calibration per setup and condition, on clips of their own.
    base_gain = {}
    sweep = {}
    for name, snr in CONDITIONS:
        gains = CLEAN_CALIBRATION_GAINS if snr is None else NOISY_CALIBRATION_GAINS
        for setup in SETUPS:
            pitches = CLEAN_CALIBRATION_PITCHES if snr is None else [setup.calibration_pitch]
            total = {gain: 0 for gain in gains}
            for pitch in pitches:
                path = clip_path(f"calibration_{setup.name}_{name.replace(' ', '')}_{pitch:g}")
                seconds = runner.generate(path, CALIBRATION_WPM, pitch, snr, 0.0,
                                          1000 + int(pitch))
                for gain in gains:
                    text = runner.decode(path, setup, gain + setup.scallop_db(pitch), seconds,
                                         "calibration")
                    total[gain] += errors_of(text, f"calibration {setup.name} {name} {pitch:g} Hz "
                                                   f"gain {gain:+d}")
                done_with(path)
            for gain in gains:
                sweep[(setup.name, name, gain)] = percent(total[gain], len(ref) * len(pitches))
            # The fewest errors; among equals the gain nearest to 0 dB, the louder one first.
            base_gain[(setup.name, name)] = min(gains, key=lambda g: (total[g], abs(g), -g))

    def gain_for(setup, condition, pitch):
        return round(base_gain[(setup.name, condition)] + setup.scallop_db(pitch), 1)

    # The grid.
    results = []  # dicts: setup, wpm, condition, jitter, pitch, errors
    csv = open(options.csv, "w") if options.csv else None
    if csv:
        csv.write("setup,wpm,condition,jitter,pitch_hz,gain_db,errors,ref_symbols,cer_percent,"
                  "audio_s,decoded\n")
    clip = 0
    for wpm in speeds:
        for name, snr in CONDITIONS:
            for jitter in jitters:
                pitch = GRID_PITCHES[clip % len(GRID_PITCHES)]
                clip += 1
                path = clip_path(f"clip_{wpm}wpm_{name.replace(' ', '')}_j{jitter:g}_{pitch}hz")
                seconds = runner.generate(path, wpm, pitch, snr, jitter, clip)
                for setup in SETUPS:
                    gain = gain_for(setup, name, pitch)
                    text = runner.decode(path, setup, gain, seconds, setup.name)
                    errors = errors_of(text, f"{setup.name} {wpm} WPM {name} jitter {jitter:g} "
                                             f"{pitch} Hz gain {gain:+.1f}")
                    results.append(dict(setup=setup.name, wpm=wpm, condition=name,
                                        jitter=jitter, pitch=pitch, errors=errors))
                    if options.keep:
                        with open(path[:-4] + f"_{setup.name}.txt", "w") as f:
                            f.write(text)
                    if csv:
                        quoted = '"' + text.strip().replace('"', '""') + '"'
                        csv.write(f"{setup.name},{wpm},{name},{jitter:g},{pitch},{gain:.1f},"
                                  f"{errors},{len(ref)},{percent(errors, len(ref)):.2f},"
                                  f"{seconds:.2f},{quoted}\n")
                done_with(path)
    if csv:
        csv.close()

    # Pitch sweeps: clean without gain and with the calibrated one, and at +10 dB SNR.
    pitch_cer = {}
    for pitch in sweep_pitches:
        path = clip_path(f"pitch_{pitch}hz_noisy")
        seconds = runner.generate(path, CALIBRATION_WPM, pitch, NOISY_SWEEP_SNR, 0.0, 3000 + pitch)
        for setup in SETUPS:
            gain = gain_for(setup, NOISY_SWEEP_CONDITION, pitch)
            text = runner.decode(path, setup, gain, seconds, "pitch sweep")
            errors = errors_of(text, f"pitch sweep {setup.name} {pitch} Hz {NOISY_SWEEP_SNR:+g} dB "
                                     f"SNR gain {gain:+.1f}")
            pitch_cer[(setup.name, "noisy", pitch)] = percent(errors, len(ref))
        done_with(path)
        path = clip_path(f"pitch_{pitch}hz")
        seconds = runner.generate(path, CALIBRATION_WPM, pitch, None, 0.0, 2000 + pitch)
        for setup in SETUPS:
            for gain in sorted({0.0, gain_for(setup, "clean", pitch)}):
                text = runner.decode(path, setup, gain, seconds, "pitch sweep")
                errors = errors_of(text, f"pitch sweep {setup.name} {pitch} Hz gain {gain:+.1f}")
                pitch_cer[(setup.name, gain == 0, pitch)] = percent(errors, len(ref))
            if (setup.name, False, pitch) not in pitch_cer:
                pitch_cer[(setup.name, False, pitch)] = pitch_cer[(setup.name, True, pitch)]
        done_with(path)

    # Speed on long clips, best of a few runs: the grid's own figure suffers from whatever else
    # the machine is doing.
    long_speed = {}
    for name, snr in [CONDITIONS[0], CONDITIONS[1]]:
        path = clip_path(f"speed_{name.replace(' ', '')}")
        seconds = runner.generate(path, CALIBRATION_WPM, 700, snr, 0.0, 3000, SPEED_REPEATS)
        for setup in SETUPS:
            best = None
            for run in range(SPEED_RUNS):
                account = f"speed {setup.name} {name} {run}"
                runner.decode(path, setup, gain_for(setup, name, 700), seconds, account)
                cpu = runner.cpu[account]
                best = cpu if best is None else min(best, cpu)
            long_speed[(setup.name, name)] = (seconds, best)
        done_with(path)

    def cer(setup, **match):
        selected = [r for r in results
                    if r["setup"] == setup and all(r[k] == v for k, v in match.items())]
        if not selected:
            return float("nan")
        return percent(sum(r["errors"] for r in selected), len(ref) * len(selected))

    print(f"Reference: {len(symbols(TEXT))} symbols, {len(ref)} after the first word. "
          f"Speeds {speeds} WPM, grid pitches {GRID_PITCHES} Hz in turn, jitter {jitters}.")
    print("CER in % after the first word (separators removed, a prosign is one symbol).\n")
    columns = [(name, jitter) for name, _ in CONDITIONS for jitter in jitters]
    labels = [name + (f" j{jitter:g}" if jitter else "") for name, jitter in columns]
    column_of = dict(zip(labels, columns))

    def grid_cell(setup, wpm, label):
        condition, jitter = column_of[label]
        return f"{cer(setup.name, wpm=wpm, condition=condition, jitter=jitter):.2f}"

    for setup in SETUPS:
        gains = ", ".join(f"{n} {base_gain[(setup.name, n)]:+.0f} dB" for n, _ in CONDITIONS)
        print_table(
            f"Setup {setup.name}: CER % per speed (WPM) x condition (j0.1 = jitter 0.1); "
            f"gain {gains} (+ pitch loss)", speeds, labels,
            lambda wpm, label: grid_cell(setup, wpm, label))
        if setup is SETUPS[0]:
            print_table("Pitch (Hz) of each grid clip", speeds, labels,
                        lambda wpm, label: str(next(
                            r["pitch"] for r in results if r["wpm"] == wpm and
                            (r["condition"], r["jitter"]) == column_of[label])))
        rows = {"all": {}}
        rows.update({f"j{j:g}": {"jitter": j} for j in jitters})
        print_table(f"Setup {setup.name}: CER % per SNR over all speeds", list(rows),
                    [n for n, _ in CONDITIONS],
                    lambda row, name: f"{cer(setup.name, condition=name, **rows[row]):.2f}")
    sweep_rows = {f"{s.name} 0": (s.name, True) for s in SETUPS}
    sweep_rows.update({f"{s.name} cal": (s.name, False) for s in SETUPS})
    sweep_rows.update({f"{s.name} {NOISY_SWEEP_SNR:+g}": (s.name, "noisy") for s in SETUPS})
    print_table(f"{CALIBRATION_WPM} WPM, no jitter: CER % per pitch (Hz); clean (-6 dBFS) without "
                f"gain (0) and with the calibrated gain (cal), and at {NOISY_SWEEP_SNR:+g} dB SNR "
                f"with its calibrated gain; bin centres: default "
                f"{', '.join(f'{k * 187.5:g}' for k in range(3, 6))}, alt every 86.13 Hz",
                list(sweep_rows), [str(p) for p in sweep_pitches],
                lambda row, p: f"{pitch_cer[(*sweep_rows[row], int(p))]:.1f}", width=6)
    print(f"Gain calibration ({CALIBRATION_WPM} WPM, no jitter; clean at "
          f"{', '.join(map(str, CLEAN_CALIBRATION_PITCHES))} Hz, noisy on a bin centre): CER % "
          f"per --gain in dB (+ pitch loss); the best gain is used for the grid")
    for setup in SETUPS:
        print_table(f"Setup {setup.name}: clean", ["clean"],
                    [f"{g:+d}" for g in CLEAN_CALIBRATION_GAINS],
                    lambda name, g: f"{sweep[(setup.name, name, int(g))]:.0f}", width=4)
        print_table(f"Setup {setup.name}: noisy ({setup.calibration_pitch:g} Hz)",
                    [n for n, s in CONDITIONS if s is not None],
                    [f"{g:+d}" for g in NOISY_CALIBRATION_GAINS],
                    lambda name, g: f"{sweep[(setup.name, name, int(g))]:.0f}", width=4)

    print("Decoding speed over the grid (CPU time of the decoder process: start-up, file reading "
          "and resampling included)")
    speed = {}
    for setup in SETUPS:
        audio, cpu, wall = runner.audio[setup.name], runner.cpu[setup.name], runner.wall[setup.name]
        speed[setup.name] = audio / cpu if cpu else float("inf")
        print(f"  {setup.name:>8}: {audio:8.1f} s of audio in {cpu:6.2f} s CPU ({wall:6.2f} s "
              f"wall): {speed[setup.name]:6.0f} x real time (CPU), {audio / wall:6.0f} x (wall)")
    print(f"Decoding speed on {CALIBRATION_WPM} WPM clips of the text {SPEED_REPEATS} times over, "
          f"best CPU time of {SPEED_RUNS} runs")
    goal_speed = {}
    for setup in SETUPS:
        for name, _ in CONDITIONS[:2]:
            seconds, cpu = long_speed[(setup.name, name)]
            goal_speed[setup.name] = min(goal_speed.get(setup.name, float("inf")),
                                         seconds / cpu if cpu else float("inf"))
            print(f"  {setup.name:>8} {name:>7}: {seconds:7.1f} s of audio in {cpu:5.2f} s CPU: "
                  f"{seconds / cpu if cpu else float('inf'):6.0f} x real time")
    print("\nGoals: clean 12-40 WPM under 1 % CER after the first word; decoding at least 1000 x "
          "real time on one core.")
    for setup in SETUPS:
        clean = [cer(setup.name, condition="clean", wpm=w, jitter=0.0) for w in speeds]
        print(f"  {setup.name:>8}: clean CER per speed " + ", ".join(f"{c:.2f}" for c in clean) +
              f" -> {'met' if max(clean) < 1 else 'NOT met'}; slower long clip "
              f"{goal_speed[setup.name]:.0f} x -> "
              f"{'met' if goal_speed[setup.name] >= 1000 else 'NOT met'}")
    print(f"\nRun time {time.perf_counter() - started:.0f} s"
          + (f"; clips and texts in {workdir}" if options.keep else ""))
    if not options.keep:
        shutil.rmtree(workdir)


if __name__ == "__main__":
    main()
