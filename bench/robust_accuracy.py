#!/usr/bin/env python3
"""Character error rate of both CW decoders, from the first character, over generated clips.

Clips. cwgen keys the QSO text of decode_accuracy.py (229 symbols) at 12 to 45 WPM, the pitch
stepping through 400..1000 Hz and the sample rate through 8000..48000 Hz from clip to clip, with
its own seed for every clip (noise, jitter, crashes, fading), so every run hears the same audio.
Every clip starts with 1.5 s of silence (the window's decoder holds its input for its first
second). The conditions are in robust_conditions.py: clean (-6 dBFS); white noise at +10, +3,
0, -3 and -6 dB SNR in 500 Hz (-30 dBFS); and at +10 dB SNR: fading from 0 to -20 dB at 0.2 Hz,
a second station 150 Hz away 6 dB down, a steady carrier 150 Hz away, 15 % timing jitter,
Farnsworth spacing (overall 60 % and 45 % of the character speed), static crashes, a drift of
30 Hz a minute; 16 dB fades at +16 dB; the CCIR 520 Watterson channels good, moderate, poor
and flutter at +10 and +3 dB mean SNR; chirp (50-80 Hz settling in 14-30 ms) at +6 dB; bug
keying (dash/dot 4.4, 10 % hand jitter); a receiver's SSB or CW filter and AGC at 0 dB; and a
QSO turn at +6 dB, where a second station answers 55 Hz away at 1.25 or 0.8 times the speed.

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
for the QSO turn it is the share of turns whose answering station's first call comes out as
that word. "first12" is the robust decoder's rate over the first twelve symbols sent (edits on
them in the alignment, over twelve a clip). "out/in" is the number of symbols printed over the
number sent.

Bound. The genie bound of morse_limit.py (beside this file) for the same text, speeds and SNR,
with the valid-Morse sequence rule, coherent and non-coherent, where a condition has one: white
noise, the slow fades and the Rayleigh fading of the Watterson channels (not flutter, whose
gain moves within a dot). "x bound" is the robust decoder's CER over the non-coherent bound.

Speed. CPU time (user + system, from getrusage) of one decoder process on a 25 WPM clip of the
text five times over at 48000 Hz, start-up and file reading included; best of three.

Usage: robust_accuracy.py SONAVISTA CWGEN ROBUST [--quick] [--seeds N] [--jobs N] [--only NAME]
                          [--robust-only] [--show] [--keep DIR]
  ROBUST is the robust decoder's command: a program that takes FILE and prints the text, or
  "SONAVISTA --robust" to use the window's program with the robust decoder.
"""

import argparse
import concurrent.futures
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
from robust_conditions import CONDITIONS, TURN_TEXTS  # noqa: E402

SPEEDS = [12, 18, 25, 32, 40, 45]
PITCHES = [400, 500, 600, 700, 800, 900, 1000]
RATES = [8000, 11025, 22050, 44100, 48000, 16000]
LEAD_MS = 1500
NOISY_DBFS = -30.0
CLEAN_DBFS = -6.0
# "first12" is the robust decoder's rate over the first this many symbols sent: a weak signal's
# first characters are read before the carrier's phase holds.
EARLY = 12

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

    def generate(self, path, wpm, pitch, rate, snr, extra, seed, texts=(TEXT,)):
        args = [self.cwgen, "--wpm", str(wpm), "--pitch", str(pitch), "--rate", str(rate),
                "--seed", str(seed), "--lead", str(LEAD_MS), "--out", path]
        args += ["--level", str(CLEAN_DBFS)] if snr is None else ["--level", str(NOISY_DBFS),
                                                                  "--snr", str(snr)]
        out = subprocess.run(args + extra + list(texts), capture_output=True, text=True)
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


def word_matched(ref_words, hyp_words, index):
    """Whether reference word `index` is matched by an equal decoded word in a word alignment."""
    m, n = len(ref_words), len(hyp_words)
    d = [[i + j if i == 0 or j == 0 else 0 for j in range(n + 1)] for i in range(m + 1)]
    for i in range(1, m + 1):
        for j in range(1, n + 1):
            d[i][j] = min(d[i - 1][j - 1] + (ref_words[i - 1] != hyp_words[j - 1]),
                          d[i - 1][j] + 1, d[i][j - 1] + 1)
    i, j = m, n
    while i > 0 and j > 0:
        if d[i][j] == d[i - 1][j - 1] + (ref_words[i - 1] != hyp_words[j - 1]):
            if i - 1 == index:
                return ref_words[i - 1] == hyp_words[j - 1]
            i, j = i - 1, j - 1
        elif d[i][j] == d[i - 1][j] + 1:
            i -= 1
        else:
            j -= 1
    return False


def genie_bounds(condition, speeds, trials):
    """(coherent, non-coherent) CER % of the valid-Morse genie, averaged over the speeds."""
    import numpy as np
    import morse_limit
    fading = condition.bound or None
    rng = np.random.default_rng(1)
    rates = []
    for coherent in (True, False):
        total = 0.0
        for wpm in speeds:
            d, n = morse_limit.simulate(TEXT, wpm, condition.snr, coherent, trials, rng, fading,
                                        detectors=("viterbi",))["viterbi"]
            total += 100.0 * d / n
        rates.append(total / len(speeds))
    return rates


def clip_texts(condition, clip):
    """The text cwgen keys and the reference the decoded text is scored against."""
    if not condition.turn:
        return [TEXT], TEXT
    call, answer = TURN_TEXTS[clip % len(TURN_TEXTS)]
    return [call], call + " " + answer


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("sonavista")
    parser.add_argument("cwgen")
    parser.add_argument("robust")
    parser.add_argument("--quick", action="store_true", help="three speeds, one seed")
    parser.add_argument("--seeds", type=int, default=2, help="clips per cell (2)")
    parser.add_argument("--jobs", type=int, default=1, help="clips decoded at once (1)")
    parser.add_argument("--only", help="only the conditions whose names contain this")
    parser.add_argument("--robust-only", action="store_true", help="skip the window's decoder")
    parser.add_argument("--no-bound", action="store_true", help="skip the genie bound")
    parser.add_argument("--show", action="store_true", help="print every decoded text")
    parser.add_argument("--keep", help="keep the clips in this folder")
    options = parser.parse_args()

    speeds = [12, 25, 40] if options.quick else SPEEDS
    seeds = 1 if options.quick else options.seeds
    conditions = [c for c in CONDITIONS if not options.only or options.only in c.name]
    workdir = options.keep or tempfile.mkdtemp(prefix="robust-accuracy-")
    os.makedirs(workdir, exist_ok=True)
    robust = shlex.split(options.robust)
    robust[0] = os.path.abspath(robust[0])
    bench = Bench(os.path.abspath(options.sonavista), os.path.abspath(options.cwgen), robust,
                  workdir)
    setup = SETUPS[0]
    started = time.perf_counter()

    # The window's decoder: an operator's gain for clean and for noisy clips.
    gains = {}
    if not options.robust_only:
        ref = symbols(TEXT)
        for kind, snr in (("clean", None), ("noisy", 10.0)):
            path = os.path.join(workdir, f"calibration_{kind}.wav")
            bench.generate(path, 25, setup.calibration_pitch, 48000, snr, [], 77)
            errors = {g: levenshtein_with_first(ref, symbols(bench.specified(path, g)[0]))[0]
                      for g in CALIBRATION_GAINS}
            gains[kind] = min(CALIBRATION_GAINS, key=lambda g: (errors[g], abs(g)))

    # The bounds first: they take a while, and a fault there should not cost the clips.
    bounds = {}
    if not options.no_bound:
        for condition in conditions:
            if condition.bound is not None:
                bounds[condition.name] = genie_bounds(condition, speeds, 20 if options.quick else 60)

    # (decoder, condition, wpm) -> [errors, symbols, first ok, clips, spaced errors,
    # spaced symbols, symbols printed, edits on the first EARLY symbols]
    results = {}

    def one_clip(condition, wpm, s, clip):
        # The pitch and rate step on from clip to clip, the seed is the clip's number.
        pitch, rate = PITCHES[(clip - 1) % len(PITCHES)], RATES[(clip - 1) % len(RATES)]
        path = os.path.join(workdir, f"{condition.name.replace(' ', '')}_{wpm}_{s}.wav")
        keyed, reference = clip_texts(condition, clip)
        bench.generate(path, wpm, pitch, rate, condition.snr, condition.extra(clip, wpm), clip,
                       texts=keyed)
        decoders = [("robust", lambda: bench.robust_decode(path))]
        if not options.robust_only:
            gain = gains["clean" if condition.snr is None else "noisy"] + setup.scallop_db(pitch)
            decoders.append(("window", lambda: bench.specified(path, gain)))
        scored = []
        for decoder, decode in decoders:
            text, _ = decode()
            ref = symbols(reference)
            errors, first, early = levenshtein_with_first(ref, symbols(text))
            if condition.turn:
                words = reference.split()
                first_ok = word_matched(words, text.split(), len(keyed[0].split()))
            else:
                first_ok = first is not None and first <= 1
            spaced = (levenshtein_with_first(spaced_symbols(reference), spaced_symbols(text))[0]
                      if decoder == "robust" else 0)
            scored.append((decoder, [errors, len(ref), first_ok, 1, spaced,
                                     len(spaced_symbols(reference)), len(symbols(text)), early]))
            if options.show:
                print(f"[{decoder} {condition.name} {wpm} WPM {pitch} Hz {rate} Hz] "
                      f"CER {100 * errors / len(ref):.1f} %\n{text.strip()}\n", flush=True)
        if not options.keep:
            os.remove(path)
        return condition.name, wpm, scored

    jobs = []
    clip = 0
    for condition in conditions:
        for wpm in speeds:
            for s in range(seeds):
                clip += 1
                jobs.append((condition, wpm, s, clip))
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, options.jobs)) as pool:
        for name, wpm, scored in pool.map(lambda job: one_clip(*job), jobs):
            for decoder, values in scored:
                cell = results.setdefault((decoder, name, wpm), [0] * 8)
                for k, v in enumerate(values):
                    cell[k] += v

    decoders = ["robust"] + ([] if options.robust_only else ["window"])

    def total(decoder, name, k, wpm=None):
        return sum(v[k] for (d, n, w), v in results.items()
                   if d == decoder and n == name and (wpm is None or w == wpm))

    def cer(decoder, name, wpm=None):
        return 100 * total(decoder, name, 0, wpm) / total(decoder, name, 1, wpm)

    print(f"Mean CER % from the first character, {len(symbols(TEXT))} symbols a clip, {seeds} "
          f"clip(s) per speed; speeds {speeds} WPM, pitches {PITCHES[0]}..{PITCHES[-1]} Hz, rates "
          f"{min(RATES)}..{max(RATES)} Hz.")
    if gains:
        print(f"Window's decoder gain: clean {gains['clean']:+d} dB, noisy {gains['noisy']:+d} dB "
              f"(+ pitch loss).")
    header = f"{'condition':>10}" + "".join(f"{d:>9}" for d in decoders) + f"{'goal':>7}" + \
        f"{'spaced':>8}{'first':>8}{'first12':>8}{'out/in':>7}{'bound c/n':>12}{'x bound':>8}" + \
        "".join(f"{w:>6}" for w in speeds)
    print(header + "   <- robust CER % per WPM")
    for condition in conditions:
        name = condition.name
        row = f"{name:>10}" + "".join(f"{cer(d, name):9.2f}" for d in decoders)
        row += f"{condition.goal:7.1f}" if condition.goal is not None else f"{'':>7}"
        spaced = 100 * total("robust", name, 4) / total("robust", name, 5)
        row += f"{spaced:7.2f}" + ("*" if condition.spaced_goal is not None else " ")
        row += f"{total('robust', name, 2):>5}/{total('robust', name, 3):<2}"
        row += f"{100 * total('robust', name, 7) / (EARLY * total('robust', name, 3)):8.1f}"
        row += f"{total('robust', name, 6) / total('robust', name, 1):7.2f}"
        if name in bounds:
            coherent, noncoherent = bounds[name]
            ratio = f"{cer('robust', name) / noncoherent:8.1f}" if noncoherent > 0 else f"{'':>8}"
            row += f"{coherent:6.2f}/{noncoherent:<5.2f}" + ratio
        else:
            row += f"{'-':>12}{'':>8}"
        row += "".join(f"{cer('robust', name, w):6.1f}" for w in speeds)
        print(row)
    spaced_goals = [f"{c.name} {c.spaced_goal:g}" for c in conditions if c.spaced_goal is not None]
    if spaced_goals:
        print("* the goal of this row is on the spaced rate: " + ", ".join(spaced_goals))
    if any(c.turn for c in conditions):
        print("QSO turn: \"first\" counts the turns whose answering station's first call came "
              "out right (goal: 9 in 10); its clips hold the two overs, not the text above.")

    # Speed on a long clip at 48000 Hz.
    path = os.path.join(workdir, "speed.wav")
    seconds = bench.generate(path, 25, 700, 48000, 10.0, [], 5000, texts=[TEXT] * 5)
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
