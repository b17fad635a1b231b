#!/usr/bin/env python3
"""What the robust decoder writes where the audio holds no character, and how it copies the
first words of a clean signal.

Garbage. Each draw makes one clip of every kind below, with its own seed for cwgen and for the
noise (Gaussian, from numpy), at a sample rate cycling through 48000..8000 Hz, and counts the
characters the decoder prints beyond what was sent:
  up D, down D    4 s of noise D dB below (above) the noise that follows, then 20 s of noise
                  (cwgen's at -30 dBFS, +3 dB in 500 Hz, with nothing keyed): the receiver's
                  audio coming back, the volume turned up or down. Every character counts.
  silence         2 s of digital silence, then the same noise.
  call+D          a weak call (+3 dB) followed by 8 s of noise D dB louder than its own.
  fade out        a call at +10 dB whose tone fades to nothing over its last 3 s, then 8 s of
                  its noise.
  For the last two, "beyond" is what the whole clip prints over what the signal prints
  followed by 1 s of its own noise alone: the trail read in the noise after it.
D runs through 10, 20, 30 and 40 dB.

First word. Clean clips (-6 dBFS, no noise) of calls at 12..40 WPM and 8000..48000 Hz: the share
whose first two words come out right, and the symbols wrong in them.

Usage: robust_quiet.py CWGEN ROBUST [--draws N] [--jobs N] [--show] [--only garbage|first]
  ROBUST is a program that takes FILE and prints the text (bench/robust_decode).
"""

import argparse
import concurrent.futures
import os
import shlex
import subprocess
import sys
import tempfile
import wave

import numpy as np

RATES = [48000, 44100, 22050, 12000, 8000]
STEPS = [10, 20, 30, 40]
CALLS = ["CQ DE K1ABC K", "SM5QRP DE DL1ABC K", "CQ TEST VE7CC", "G4XYZ DE JA1XYZ KN"]
FIRST_TEXTS = ["SM5QRP DE DL1ABC DL1ABC K", "CQ CQ DE VE7CC VE7CC K", "N0AX DE G4XYZ TNX FER CALL",
               "JA1XYZ DE OH2BH UR RST 599"]
FIRST_SPEEDS = [12, 15, 18, 22, 25, 30, 35, 40]
FIRST_RATES = [8000, 11025, 16000, 22050, 44100, 48000]


def read_wav(path):
    with wave.open(path) as w:
        rate = w.getframerate()
        x = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.float64)
    return x / 32768.0, rate


def write_wav(path, x, rate):
    y = np.clip(np.round(x * 32768.0), -32768, 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(y.tobytes())


class Bench:
    def __init__(self, cwgen, robust, workdir):
        self.cwgen, self.robust, self.workdir = cwgen, robust, workdir

    def cwgen_clip(self, name, text, rate, seed, extra):
        path = os.path.join(self.workdir, name)
        args = [self.cwgen, "--rate", str(rate), "--seed", str(seed), "--out", path] + extra
        out = subprocess.run(args + [text], capture_output=True, text=True)
        if out.returncode != 0:
            sys.exit("cwgen failed: " + out.stderr)
        x = read_wav(path)[0]
        os.remove(path)
        return x

    def decode(self, x, rate, name):
        path = os.path.join(self.workdir, name)
        write_wav(path, x, rate)
        out = subprocess.run(self.robust + [path], capture_output=True, text=True)
        if out.returncode != 0:
            sys.exit(f"decoder failed ({out.returncode}): {out.stderr}")
        os.remove(path)
        return " ".join(out.stdout.split())


def printed(text):
    return len(text.replace(" ", ""))


def noise_like(rng, reference, seconds, rate, db):
    rms = np.sqrt(np.mean(reference ** 2))
    return rng.standard_normal(int(round(seconds * rate))) * rms * 10 ** (db / 20)


def garbage_clip(bench, kind, draw):
    """(name, printed beyond what was sent, decoded text) of one clip."""
    rate = RATES[draw % len(RATES)]
    seed = 1000 + draw
    rng = np.random.default_rng(seed)
    tag = f"{kind.replace(' ', '_').replace('+', 'p')}_{draw}"
    if kind.startswith(("up", "down", "silence")):
        # cwgen's noise at the bench's level: a lone E keyed after 20 s, cut off.
        noise = bench.cwgen_clip(tag + "_n.wav", "E", rate, seed,
                                 ["--wpm", "22", "--pitch", "650", "--level", "-30", "--snr",
                                  "3", "--lead", "20000", "--tail", "0"])[: 20 * rate]
        if kind == "silence":
            before = np.zeros(2 * rate)
        else:
            d = int(kind.split()[1])
            before = noise_like(rng, noise, 4, rate, -d if kind.startswith("up") else d)
        text = bench.decode(np.concatenate([before, noise]), rate, tag + ".wav")
        return printed(text), text
    wpm = 16 + 4 * (draw % 5)
    pitch = 500 + 50 * (draw % 7)
    call = CALLS[draw % len(CALLS)]
    common = ["--wpm", str(wpm), "--pitch", str(pitch), "--level", "-30", "--lead", "1500",
              "--tail", "0"]
    if kind.startswith("call"):
        d = int(kind[5:])
        signal = bench.cwgen_clip(tag + "_s.wav", call, rate, seed, common + ["--snr", "3"])
        after = noise_like(rng, signal[: rate], 8, rate, d)
        tail = noise_like(rng, signal[: rate], 1, rate, 0)
    else:  # fade out
        signal = bench.cwgen_clip(tag + "_s.wav", call + " " + call, rate, seed, common)
        noise = noise_like(rng, np.full(1, 10 ** (-30 / 20) / np.sqrt(2)), len(signal) / rate,
                           rate, -10 - 10 * np.log10(1000 / rate))
        fade = np.clip((len(signal) - np.arange(len(signal))) / (3 * rate), 0, 1)
        signal = signal * fade + noise
        after = noise_like(rng, noise, 8, rate, 0)
        tail = after[: rate]
    whole = bench.decode(np.concatenate([signal, after]), rate, tag + ".wav")
    cut = bench.decode(np.concatenate([signal, tail]), rate, tag + "_cut.wav")
    return max(0, printed(whole) - printed(cut)), whole


def first_clip(bench, n):
    text = FIRST_TEXTS[n % len(FIRST_TEXTS)]
    wpm = FIRST_SPEEDS[n % len(FIRST_SPEEDS)]
    rate = FIRST_RATES[n // len(FIRST_SPEEDS) % len(FIRST_RATES)]
    pitch = 450 + 37 * (n % 13)
    tag = f"first_{n}"
    x = bench.cwgen_clip(tag + "_s.wav", text, rate, n + 1,
                         ["--wpm", str(wpm), "--pitch", str(pitch), "--level", "-6",
                          "--lead", "1500"])
    decoded = bench.decode(x, rate, tag + ".wav")
    sent, got = text.split()[:2], decoded.split()[:2]
    wrong = sum(a != b for a, b in zip("".join(sent).ljust(20), "".join(got).ljust(20)))
    return f"{wpm} WPM {rate} Hz", sent == got, wrong, decoded


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("cwgen")
    parser.add_argument("robust")
    parser.add_argument("--draws", type=int, default=5, help="clips of each kind (5)")
    parser.add_argument("--jobs", type=int, default=1)
    parser.add_argument("--show", action="store_true", help="print every decoded text")
    parser.add_argument("--only", choices=["garbage", "first"])
    args = parser.parse_args()
    robust = shlex.split(args.robust)
    with tempfile.TemporaryDirectory() as workdir, \
            concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        bench = Bench(args.cwgen, robust, workdir)
        if args.only != "first":
            kinds = ([f"up {d}" for d in STEPS] + [f"down {d}" for d in STEPS] + ["silence"] +
                     [f"call+{d}" for d in STEPS] + ["fade out"])
            jobs = {(k, n): pool.submit(garbage_clip, bench, k, n)
                    for k in kinds for n in range(args.draws)}
            print(f"{'clip':<10} {'draws':>5} {'beyond':>7} {'worst':>6}   worst text")
            total = 0
            for k in kinds:
                results = [jobs[(k, n)].result() for n in range(args.draws)]
                beyond = [b for b, _ in results]
                total += sum(beyond)
                worst = max(results, key=lambda r: r[0])
                print(f"{k:<10} {len(beyond):>5} {sum(beyond):>7} {worst[0]:>6}   {worst[1][:60]}")
                if args.show:
                    for b, t in results:
                        print(f"{'':<10} {b:>5}   {t}")
            print(f"characters beyond what was sent, {len(kinds) * args.draws} clips: {total}")
        if args.only != "garbage":
            count = len(FIRST_SPEEDS) * len(FIRST_RATES)
            results = list(pool.map(lambda n: first_clip(bench, n), range(count)))
            right = sum(r[1] for r in results)
            wrong = sum(r[2] for r in results)
            print(f"first two words right: {right} of {count} clean clips, "
                  f"{wrong} symbols wrong in them")
            for name, ok, w, decoded in results:
                if not ok or args.show:
                    print(f"  {name:<18} {decoded[:60]}")


if __name__ == "__main__":
    main()
