#!/usr/bin/env python3
"""The skimmer against the robust decoder told each station's pitch, over passband scenes.

Scenes. bench/skimmer_scenes/*.scene (see tools/cwscene/scene_file.h), rendered by cwscene with
their truth: QSOs on one frequency, a contest, a pile-up, stations 40 to 60 Hz apart, fading,
carriers, weak stations, slow and fast ones, and a 20 kHz band at 48 kHz; -3 to +25 dB SNR in
500 Hz, 15 to 38 WPM.

Scoring. A station's copy is the text of the skimmer's channel within 20 Hz of its pitch (the
one with the most characters there), from 0.3 s before its first mark to 0.8 s after its last:
the two sides of a QSO share a channel and are told apart by time. CER as in
robust_accuracy.py (separators dropped, a prosign one symbol, from the first character), summed
by SNR bucket. "first" counts the stations whose first character copied right is one of the
first three sent; "shown" is the median time from a station's first mark to the moment its
first character came out (input read by then). A call is found when the skimmer hears it on a
channel within 25 Hz of the station that sends it; a call heard is busted when no station
within 25 Hz of that channel sends it. The told decoder is the robust decoder tuned to the
station's pitch from the start (the object itself, since --lock-freq stops at 2250 Hz); its
call counts as found when it stands as a word in its text. Stations above the told decoder's
band (about 3.8 kHz) have no told figures.

Speed. CPU time (user + system) of `sonavista --skim` on two generated scenes at 48000 Hz:
20 stations in 3 kHz, and 60 stations in 20 kHz, a minute each; best of three.

Usage: skimmer_accuracy.py CWSCENE SKIMMER_EVENTS [SONAVISTA] [--keep DIR] [--only NAME]
(or skimmer_accuracy.sh [BUILD_DIR] beside it)
"""

import argparse
import glob
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from decode_accuracy import symbols  # noqa: E402
from robust_accuracy import levenshtein_with_first  # noqa: E402

BUCKETS = [(">= +10 dB", 10, 99), ("+3 to +9 dB", 3, 9), ("-3 to +2 dB", -3, 2)]
MATCH_HZ, CALL_HZ = 20, 25
TOLD_TOP_HZ = 3800


def read_truth(path):
    rows = []
    with open(path) as f:
        header = f.readline().rstrip("\n").split("\t")
        for line in f:
            r = dict(zip(header, line.rstrip("\n").split("\t")))
            for k in ("pitch_hz", "wpm", "snr_db", "first_s", "last_s"):
                r[k] = float(r[k])
            rows.append(r)
    return rows


def read_events(text):
    chars, calls, snrs = [], [], {}
    for line in text.splitlines():
        f = line.split("\t")
        if f[0] == "snr":
            snrs[int(f[1])] = float(f[2])
        elif f[0] in ("skim", "told"):
            chars.append((f[0], int(f[1]), float(f[2]), float(f[3]), f[5], float(f[6])))
        elif f[0] == "call":
            calls.append((int(f[1]), float(f[2]), f[4]))
    return chars, calls, snrs


def copy_of(chars, station):
    lo, hi = station["first_s"] - 0.3, station["last_s"] + 0.8
    by_channel = {}
    for kind, ch, hz, start, c, shown in chars:
        if kind == "skim" and abs(hz - station["pitch_hz"]) < MATCH_HZ and lo <= start <= hi:
            by_channel.setdefault(ch, []).append((start, c, shown))
    if not by_channel:
        return "", None, None
    channel, best = max(by_channel.items(), key=lambda kv: sum(c != " " for _, c, _ in kv[1]))
    best.sort()
    return ("".join(c for _, c, _ in best), next((s for _, c, s in best if c != " "), None),
            channel)


def told_copy(chars, index):
    got = sorted((start, c, shown) for kind, ch, _, start, c, shown in chars
                 if kind == "told" and ch == index)
    return "".join(c for _, c, _ in got), next((s for _, c, s in got if c != " "), None)


class Tally:
    def __init__(self):
        self.errors = self.symbols = self.first = self.stations = 0
        self.found = self.calls = 0
        self.shown = []

    def add(self, ref, hyp, shown_at, first_s, call_found, has_call):
        errors, first = levenshtein_with_first(ref, symbols(hyp))[:2]
        self.errors += errors
        self.symbols += len(ref)
        self.stations += 1
        self.first += first is not None and first <= 2
        if shown_at is not None:
            self.shown.append(shown_at - first_s)
        if has_call:
            self.calls += 1
            self.found += call_found

    def cer(self):
        return 100.0 * self.errors / self.symbols if self.symbols else float("nan")


def cpu_of(cmd):
    best = None
    for _ in range(3):
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        t = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
        best = t if best is None else min(best, t)
    return best


def speed_scene(n, lo, hi):
    lines = ["rate 48000", "seconds 60", "noise white", "seed 5"]
    step = (hi - lo) / n
    for i in range(n):
        lines.append(f'station pitch={lo + step * i + 7 * (i % 3):.0f} wpm={18 + i % 18} '
                     f'snr={3 + (i * 7) % 20} start={0.5 + (i % 7)} end=59 '
                     f'text="CQ TEST K{i % 10}X{chr(65 + i % 26)}Y K{i % 10}X{chr(65 + i % 26)}Y TEST" repeat')
    return "\n".join(lines) + "\n"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("cwscene")
    ap.add_argument("events")
    ap.add_argument("sonavista", nargs="?")
    ap.add_argument("--keep")
    ap.add_argument("--only")
    args = ap.parse_args()
    work = args.keep or tempfile.mkdtemp(prefix="skimmer_bench_")
    os.makedirs(work, exist_ok=True)
    here = os.path.dirname(os.path.abspath(__file__))
    scenes = sorted(glob.glob(os.path.join(here, "skimmer_scenes", "*.scene")))
    if args.only:
        scenes = [s for s in scenes if args.only in s]
    skim = {b[0]: Tally() for b in BUCKETS}
    told = {b[0]: Tally() for b in BUCKETS}
    busted, minutes, per_scene, snr_errors = 0, 0.0, [], []
    for scene in scenes:
        name = os.path.splitext(os.path.basename(scene))[0]
        wav, truth = os.path.join(work, name + ".wav"), os.path.join(work, name + ".tsv")
        subprocess.run([args.cwscene, scene, wav, "--truth", truth], check=True)
        stations = read_truth(truth)
        minutes += max(s["last_s"] for s in stations) / 60
        out = subprocess.run([args.events, wav], capture_output=True, text=True, check=True).stdout
        skim_chars, calls, snrs = read_events(out)
        pitches = [s["pitch_hz"] for s in stations if s["pitch_hz"] < TOLD_TOP_HZ]
        out = subprocess.run([args.events, wav, "--told"] + [f"{p:g}" for p in pitches],
                             capture_output=True, text=True, check=True).stdout
        told_chars, _, _ = read_events(out)
        scene_busted = 0
        for ch, hz, call in calls:
            if not any(s["call"] == call and abs(s["pitch_hz"] - hz) < CALL_HZ for s in stations):
                scene_busted += 1
                print(f"  {name}: busted {call} at {hz:.0f} Hz", file=sys.stderr)
        busted += scene_busted
        scene_tally = Tally()
        told_index = 0
        for s in stations:
            bucket = next((b[0] for b in BUCKETS if b[1] <= s["snr_db"] <= b[2]), None)
            ref = symbols(s["text"])
            hyp, shown, channel = copy_of(skim_chars, s)
            if channel in snrs and name != "fading":
                snr_errors.append(snrs[channel] - s["snr_db"])
            found = any(c == s["call"] and abs(hz - s["pitch_hz"]) < CALL_HZ for _, hz, c in calls)
            scene_tally.add(ref, hyp, shown, s["first_s"], found, bool(s["call"]))
            if bucket:
                skim[bucket].add(ref, hyp, shown, s["first_s"], found, bool(s["call"]))
            if s["pitch_hz"] < TOLD_TOP_HZ:
                told_index += 1
                thyp, tshown = told_copy(told_chars, told_index)
                if bucket:
                    told[bucket].add(ref, thyp, tshown, s["first_s"], s["call"] in thyp.split(),
                                     bool(s["call"]))
            if os.environ.get("SHOW"):
                print(f"  {name} {s['pitch_hz']:.0f} {s['snr_db']:+.0f}: {hyp}", file=sys.stderr)
        per_scene.append((name, len(stations), scene_tally, scene_busted))

    print("| figure | " + " | ".join(b[0] for b in BUCKETS) + " |")
    print("|---|" + "---|" * len(BUCKETS))

    def row(label, fn, tallies):
        print(f"| {label} | " + " | ".join(fn(tallies[b[0]]) for b in BUCKETS) + " |")

    row("skimmer CER %", lambda t: f"{t.cer():.2f} ({t.stations})", skim)
    row("told decoder CER %", lambda t: f"{t.cer():.2f} ({t.stations})", told)
    row("skimmer calls found", lambda t: f"{t.found}/{t.calls}", skim)
    row("told decoder calls found", lambda t: f"{t.found}/{t.calls}", told)
    row("skimmer first text in first 3", lambda t: f"{t.first}/{t.stations}", skim)
    row("told decoder first text in first 3", lambda t: f"{t.first}/{t.stations}", told)
    med = lambda t: f"{statistics.median(t.shown):.1f} s" if t.shown else "-"  # noqa: E731
    row("skimmer first text shown after", med, skim)
    row("told decoder first text shown after", med, told)
    print(f"\nbusted calls: {busted} in {minutes:.1f} min of audio = {busted / minutes:.2f} per minute")
    if snr_errors:
        print(f"SNR told minus SNR sent (steady stations): median {statistics.median(snr_errors):+.1f} dB, "
              f"median size {statistics.median(abs(e) for e in snr_errors):.1f} dB over {len(snr_errors)}")
    print("\n| scene | stations | skimmer CER % | calls found | busted |")
    print("|---|---|---|---|---|")
    for name, n, t, b in per_scene:
        print(f"| {name} | {n} | {t.cer():.2f} | {t.found}/{t.calls} | {b} |")

    if args.sonavista:
        for n, lo, hi, goal in ((20, 300, 3300, 100), (60, 400, 20400, 20)):
            path = os.path.join(work, f"speed_{n}")
            with open(path + ".scene", "w") as f:
                f.write(speed_scene(n, lo, hi))
            subprocess.run([args.cwscene, path + ".scene", path + ".wav"], check=True)
            cmd = [args.sonavista, "--skim", path + ".wav"]
            if hi <= 3300:
                cmd += ["--band", f"{lo - 100}-{hi + 100}"]
            cpu = cpu_of(cmd)
            print(f"\nspeed, {n} stations in {(hi - lo) / 1000:g} kHz at 48000 Hz: "
                  f"{60 / cpu:.0f}x real time ({cpu:.2f} s CPU for 60 s; goal {goal}x)")
    if not args.keep:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
