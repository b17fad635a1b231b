#!/usr/bin/env python3
"""Character error rate of both CW decoders, from the first character, over generated clips.

Clips. cwgen keys the QSO text of decode_accuracy.py (229 symbols) at 12 to 45 WPM, the pitch
stepping through 400..1000 Hz and the sample rate through 8000..48000 Hz from clip to clip, with
its own seed for every clip (noise, jitter, crashes), so every run hears the same audio. Every
clip starts with 1.5 s of silence (the window's decoder holds its input for its first second).
Conditions: clean (-6 dBFS); white noise at +10, +3, 0 and -3 dB SNR in 500 Hz (-30 dBFS); and
at +10 dB SNR: fading from 0 to -20 dB at 0.2 Hz, a second station 150 Hz away 6 dB down (above
and below in turn, at 1.2 times the speed), a steady carrier 150 Hz away at the tone's level,
15 % timing jitter, Farnsworth spacing (the overall speed 60 % of the character speed), static
crashes (3 a second, 30 dB over the noise) and a drift of 30 Hz a minute.

Decoders. The window's decoder is `sonavista --decode` with its default presets and the gain an
operator would set: for clean and for noisy clips, the gain with the fewest errors on a 25 WPM
calibration clip on a bin centre (as in decode_accuracy.py), plus the pitch's loss between two
bin centres. The robust decoder gets the recording as it is: no gain, no presets.

Error rate. Separators (spaces, the "_" of the word handling) are removed from both texts and a
prosign counts as one symbol. CER = Levenshtein distance between the whole reference and the
whole decoded text / reference symbols, summed over the clips of a cell: nothing is allowed
for warm-up. "spaced" is the robust decoder's rate with each gap between words counted as one
more symbol, so that words run together or split apart count too. "first" is the share of
clips whose first correctly decoded symbol (in the alignment) is one of the first two sent;
"first12" the robust decoder's rate over the first twelve symbols sent (edits on them in the
alignment, over twelve a clip).

Speed. CPU time (user + system, from getrusage) of one decoder process on a 25 WPM clip of the
text five times over at 48000 Hz, start-up and file reading included; best of three.

Usage: robust_accuracy.py SONAVISTA CWGEN ROBUST [--quick] [--seeds N] [--show] [--keep DIR]
  ROBUST is the robust decoder's command: a program that takes FILE and prints the text, or
  "SONAVISTA --robust" to use the window's program with the robust decoder.
"""

import argparse
import os
import re
import resource
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from decode_accuracy import TEXT, SETUPS, symbols  # noqa: E402

SPEEDS = [12, 18, 25, 32, 40, 45]
PITCHES = [400, 500, 600, 700, 800, 900, 1000]
RATES = [8000, 11025, 22050, 44100, 48000, 16000]
LEAD_MS = 1500
NOISY_DBFS = -30.0
CLEAN_DBFS = -6.0
# "first12" is the robust decoder's rate over the first this many symbols sent: a weak signal's
# first characters are read before the carrier's phase holds.
EARLY = 12

# name, SNR (None = clean), extra cwgen arguments (a function of the clip number and speed),
# goal CER % for the robust decoder (None = no goal)
CONDITIONS = [
    ("clean", None, lambda n, wpm: [], 0.5),
    ("+10 dB", 10.0, lambda n, wpm: [], 1.0),
    ("+3 dB", 3.0, lambda n, wpm: [], 3.0),
    ("0 dB", 0.0, lambda n, wpm: [], 8.0),
    ("-3 dB", -3.0, lambda n, wpm: [], 25.0),
    ("fading", 10.0, lambda n, wpm: ["--fade", "20", "--fade-rate", "0.2"], 3.0),
    ("qrm 150", 10.0, lambda n, wpm: ["--qrm-offset", "150" if n % 2 else "-150", "--qrm-level",
                                      "-6", "--qrm-wpm", f"{wpm * 1.2:g}"], 2.0),
    ("carrier", 10.0, lambda n, wpm: ["--carrier-offset", "-150" if n % 2 else "150",
                                      "--carrier-level", "0"], 1.0),
    ("jitter", 10.0, lambda n, wpm: ["--jitter", "0.15"], 2.0),
    ("farnsw.", 10.0, lambda n, wpm: ["--farnsworth", f"{wpm * 0.6:g}"], 1.0),
    ("crashes", 10.0, lambda n, wpm: ["--crashes", "3", "--crash-level", "30"], None),
    ("drift", 10.0, lambda n, wpm: ["--drift", "30"], None),
    # Fades of 16 dB whose troughs reach 0 dB: a signal that stays copyable all through.
    ("fade to 0", 16.0, lambda n, wpm: ["--fade", "16", "--fade-rate", "0.2"], None),
]
CALIBRATION_GAINS = list(range(-12, 13, 3))


def spaced_symbols(text):
    """The character stream with one symbol for each gap between words: a decoder that runs
    words together, or splits them, errs where the operator reading its pane would."""
    out = []
    for word in text.split():
        out += symbols(word) + [" "]
    return out


def levenshtein_with_first(ref, hyp, early=EARLY):
    """Edit distance; the index of the first reference symbol matched exactly; and the edits
    that fall on the first `early` reference symbols (changed or dropped, or inserted before
    the last of them)."""
    m, n = len(ref), len(hyp)
    d = [[0] * (n + 1) for _ in range(m + 1)]
    for i in range(m + 1):
        d[i][0] = i
    for j in range(n + 1):
        d[0][j] = j
    for i in range(1, m + 1):
        r = ref[i - 1]
        row, prev = d[i], d[i - 1]
        for j in range(1, n + 1):
            row[j] = min(prev[j - 1] + (hyp[j - 1] != r), prev[j] + 1, row[j - 1] + 1)
    i, j, first, early_edits = m, n, None, 0
    while i > 0 and j > 0:
        if d[i][j] == d[i - 1][j - 1] + (hyp[j - 1] != ref[i - 1]):
            if hyp[j - 1] == ref[i - 1]:
                first = i - 1
            elif i - 1 < early:
                early_edits += 1
            i, j = i - 1, j - 1
        elif d[i][j] == d[i - 1][j] + 1:
            early_edits += i - 1 < early
            i -= 1
        else:
            early_edits += i < early
            j -= 1
    early_edits += min(i, early) + j
    return d[m][n], first, early_edits


class Bench:
    def __init__(self, sonavista, cwgen, robust, workdir):
        self.sonavista, self.cwgen, self.robust, self.workdir = sonavista, cwgen, robust, workdir
        self.env = dict(os.environ, OMP_NUM_THREADS="1")
        self.no_dict = os.path.join(workdir, "no-dict.txt")

    def generate(self, path, wpm, pitch, rate, snr, extra, seed, repeats=1):
        args = [self.cwgen, "--wpm", str(wpm), "--pitch", str(pitch), "--rate", str(rate),
                "--seed", str(seed), "--lead", str(LEAD_MS), "--out", path]
        args += ["--level", str(CLEAN_DBFS)] if snr is None else ["--level", str(NOISY_DBFS),
                                                                  "--snr", str(snr)]
        out = subprocess.run(args + extra + [TEXT] * repeats, capture_output=True, text=True)
        if out.returncode != 0:
            sys.exit("cwgen failed: " + out.stderr)
        return float(re.search(r"\(([0-9.]+) s at", out.stdout).group(1))

    def run(self, args):
        """Output and CPU seconds of one decoder process."""
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        out = subprocess.run(args, capture_output=True, text=True, cwd=self.workdir, env=self.env)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        if out.returncode != 0:
            sys.exit(f"{args[0]} failed ({out.returncode}): {out.stderr}")
        return out.stdout, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)

    def specified(self, path, gain):
        args = [self.sonavista, "--decode", path, "--dict", self.no_dict]
        if gain:
            args += ["--gain", f"{gain:.1f}"]
        return self.run(args)

    def robust_decode(self, path):
        return self.run(self.robust + [path] if "--robust" not in self.robust
                        else self.robust[:1] + ["--decode", path] + self.robust[1:])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("sonavista")
    parser.add_argument("cwgen")
    parser.add_argument("robust")
    parser.add_argument("--quick", action="store_true", help="three speeds, one seed")
    parser.add_argument("--seeds", type=int, default=2, help="clips per cell (2)")
    parser.add_argument("--only", help="only the conditions whose names contain this")
    parser.add_argument("--robust-only", action="store_true", help="skip the window's decoder")
    parser.add_argument("--show", action="store_true", help="print every decoded text")
    parser.add_argument("--keep", help="keep the clips in this folder")
    options = parser.parse_args()

    speeds = [12, 25, 40] if options.quick else SPEEDS
    seeds = 1 if options.quick else options.seeds
    conditions = [c for c in CONDITIONS if not options.only or options.only in c[0]]
    workdir = options.keep or tempfile.mkdtemp(prefix="robust-accuracy-")
    os.makedirs(workdir, exist_ok=True)
    robust = shlex.split(options.robust)
    robust[0] = os.path.abspath(robust[0])
    bench = Bench(os.path.abspath(options.sonavista), os.path.abspath(options.cwgen), robust,
                  workdir)
    ref = symbols(TEXT)
    spaced_ref = spaced_symbols(TEXT)
    setup = SETUPS[0]
    started = time.perf_counter()

    # The window's decoder: an operator's gain for clean and for noisy clips.
    gains = {}
    if not options.robust_only:
        for kind, snr in (("clean", None), ("noisy", 10.0)):
            path = os.path.join(workdir, f"calibration_{kind}.wav")
            bench.generate(path, 25, setup.calibration_pitch, 48000, snr, [], 77)
            errors = {g: levenshtein_with_first(ref, symbols(bench.specified(path, g)[0]))[0]
                      for g in CALIBRATION_GAINS}
            gains[kind] = min(CALIBRATION_GAINS, key=lambda g: (errors[g], abs(g)))

    results = {}  # (decoder, condition, wpm) -> [errors, symbols, first ok, clips]
    clip = 0
    for name, snr, extra, _ in conditions:
        for wpm in speeds:
            for s in range(seeds):
                pitch, rate = PITCHES[clip % len(PITCHES)], RATES[clip % len(RATES)]
                clip += 1
                path = os.path.join(workdir, f"{name.replace(' ', '')}_{wpm}_{s}.wav")
                bench.generate(path, wpm, pitch, rate, snr, extra(clip, wpm), clip)
                decoders = [("robust", lambda: bench.robust_decode(path))]
                if not options.robust_only:
                    gain = gains["clean" if snr is None else "noisy"] + setup.scallop_db(pitch)
                    decoders.append(("window", lambda: bench.specified(path, gain)))
                for decoder, decode in decoders:
                    text, _ = decode()
                    errors, first, early = levenshtein_with_first(ref, symbols(text))
                    cell = results.setdefault((decoder, name, wpm), [0, 0, 0, 0, 0, 0, 0])
                    cell[0] += errors
                    cell[1] += len(ref)
                    cell[2] += first is not None and first <= 1
                    cell[3] += 1
                    if decoder == "robust":
                        cell[4] += levenshtein_with_first(spaced_ref, spaced_symbols(text))[0]
                        cell[5] += len(spaced_ref)
                        cell[6] += early
                    if options.show:
                        print(f"[{decoder} {name} {wpm} WPM {pitch} Hz {rate} Hz] "
                              f"CER {100 * errors / len(ref):.1f} %\n{text.strip()}\n")
                if not options.keep:
                    os.remove(path)

    decoders = ["robust"] + ([] if options.robust_only else ["window"])

    def cer(decoder, name, wpm=None):
        cells = [v for (d, n, w), v in results.items() if d == decoder and n == name and
                 (wpm is None or w == wpm)]
        return 100 * sum(c[0] for c in cells) / sum(c[1] for c in cells)

    def spaced_cer(name):
        cells = [v for (d, n, _), v in results.items() if d == "robust" and n == name]
        return 100 * sum(c[4] for c in cells) / sum(c[5] for c in cells)

    def early_cer(name):
        cells = [v for (d, n, _), v in results.items() if d == "robust" and n == name]
        return 100 * sum(c[6] for c in cells) / (EARLY * sum(c[3] for c in cells))

    def first_ok(decoder, name):
        cells = [v for (d, n, _), v in results.items() if d == decoder and n == name]
        return sum(c[2] for c in cells), sum(c[3] for c in cells)

    print(f"Mean CER % from the first character, {len(ref)} symbols a clip, {seeds} clip(s) per "
          f"speed; speeds {speeds} WPM, pitches {PITCHES[0]}..{PITCHES[-1]} Hz, rates "
          f"{min(RATES)}..{max(RATES)} Hz.")
    if gains:
        print(f"Window's decoder gain: clean {gains['clean']:+d} dB, noisy {gains['noisy']:+d} dB "
              f"(+ pitch loss).")
    header = f"{'condition':>10}" + "".join(f"{d:>9}" for d in decoders) + f"{'goal':>7}" + \
        f"{'spaced':>8}" + f"{'first':>8}" + f"{'first12':>8}" + "".join(f"{w:>6}" for w in speeds)
    print(header + "   <- robust CER % per WPM")
    for name, _, _, goal in conditions:
        row = f"{name:>10}" + "".join(f"{cer(d, name):9.2f}" for d in decoders)
        row += f"{goal:7.1f}" if goal is not None else f"{'':>7}"
        row += f"{spaced_cer(name):8.2f}"
        ok, total = first_ok("robust", name)
        row += f"{ok:>5}/{total:<2}" + f"{early_cer(name):8.1f}" + "".join(f"{cer('robust', name, w):6.1f}" for w in speeds)
        print(row)

    # Speed on a long clip at 48000 Hz.
    path = os.path.join(workdir, "speed.wav")
    seconds = bench.generate(path, 25, 700, 48000, 10.0, [], 5000, repeats=5)
    print(f"\nDecoding speed, {seconds:.0f} s clip at 48000 Hz, best CPU time of 3 (process start "
          f"included):")
    for decoder in decoders:
        best = min((bench.robust_decode(path) if decoder == "robust" else
                    bench.specified(path, gains["noisy"]))[1] for _ in range(3))
        print(f"  {decoder:>8}: {best:.3f} s CPU, {seconds / best:.0f} x real time")
    print(f"\nRun time {time.perf_counter() - started:.0f} s")
    if not options.keep:
        shutil.rmtree(workdir)


if __name__ == "__main__":
    main()
