#!/usr/bin/env python3
"""Hours of CW decoded headless: does `sonavista --decode` hold its memory and its copy?

Usage: long_run_decode.py [--program PATH] [--hours H] [--clip-minutes M] [--rate HZ]
                          [--work DIR] [--out DIR] [--keep]

The recording. cwgen keys a clip of about --clip-minutes (default 10) of QSO-like text (calls,
reports, names, places, serial numbers, prosigns; drawn from a fixed seed) at 20 WPM and
750 Hz, at -30 dBFS with white noise 10 dB below the tone in 500 Hz, at --rate (default 8000)
Hz, 16-bit mono. The clip is repeated, sample for sample, into one WAV file of at least --hours
(default 10) hours: 576 MB at 8000 Hz, written under --work (default ${TMPDIR:-/tmp}) and
removed at the end unless --keep is given.

The decoder's settings. Every decode uses --space 50 (a word ends between the letter and the
word gap), --lock-freq 750 and no dictionary. The lock is what an operator does for a long
unattended copy: a free detector follows the strongest peak in the plot, and in noise a single
noise peak can pull it off the signal for good (one such jump ended the copy 13 minutes into
a trial at this SNR). `--decode CLIP --gain auto` measures the clip once; its choice is passed
as a fixed --gain to the long run, which therefore reads the file once. That decode of the
clip alone is also the yardstick for the copy at the end.

The run. While the decoder runs, its resident memory (VmRSS in /proc/PID/status, and its
parts: RssAnon, the heap and other private memory, and RssFile, pages of the program and its
libraries) and how far it has read the recording (the read offset of its file descriptor in
/proc/PID/fdinfo, converted to hours of audio) are sampled every 20 ms. Reported: the memory
at 10 %, 50 % and 100 % of --hours of audio (1, 5 and 10 hours by default; the first sample at
or past each mark; the recording is whole clips, so it runs a little past the last mark) and
their spread (goal: within 1 MB), the memory at each whole hour, the last sample (taken once
the recording is read, while the whole text is put together and printed), the peak over the
whole run, the exit status, the time taken and the speed as a multiple of real time.

The copy. Errors are counted as in decode_accuracy.py (separators dropped, a prosign is one
symbol, Levenshtein distance with a free start in the decoded text): the whole run against the
text keyed, without its first word (the decoder's warm-up); the last clip's text against the
end of the transcript; the clip decoded alone, for comparison. The last lines keyed and
decoded are printed side by side.

--out DIR (default: a new folder under ${TMPDIR:-/tmp}) receives samples.csv (seconds,
audio_hours, rss_kb), the transcripts (clip.txt, long.txt), the keyed text (keyed.txt) and
summary.txt, which is also printed. Exits 1 when the decoder fails or a goal is missed.
"""

import argparse
import math
import os
import random
import re
import resource
import shutil
import struct
import subprocess
import sys
import tempfile
import time

from decode_accuracy import free_start_distance, symbols

WPM = 20
PITCH = 750  # on the centre of an FFT bin of decode mode (4 x 187.5 Hz)
LEVEL_DBFS = -30
SNR_DB = 10
SEED = 11
SPACE = "50"
SAMPLE_SECONDS = 0.02
MARKS = (0.1, 0.5, 1.0)  # of --hours: 1, 5 and 10 hours of ten
SPREAD_GOAL_KB = 1024
WAV_HEADER = 44

CALLS = ["DL1ABC", "G4XYZ", "F5NQL", "OK1RR", "SM6CVX", "I2ABC", "EA3FHP", "ON4UN", "W1AW",
         "K3LR", "VE3KP", "JA1NUT", "OH2BH", "HB9CV", "PA3GRM", "SP5ZZ"]
NAMES = ["JOHN", "HANS", "PIERRE", "JAN", "OLLE", "MARIO", "JUAN", "LUC", "BOB", "ANN"]
QTHS = ["LONDON", "MUNICH", "PARIS", "PRAGUE", "GOTEBORG", "MILAN", "BARCELONA", "GHENT",
        "BOSTON", "TORONTO", "TOKYO", "HELSINKI", "BERN", "UTRECHT", "WARSAW"]
RIGS = ["IC7300", "FT991", "K3", "TS590", "FLEX6600"]


def sentences(count):
    """QSO-like exchanges, each ending a line of the keyed text."""
    rng = random.Random(SEED)
    out = []
    for n in range(1, count + 1):
        a, b = rng.sample(CALLS, 2)
        rst = f"{rng.choice('345')}{rng.choice('6789')}9"
        parts = [
            f"{a} DE {b} NR {n:03d} UR RST {rst} {rst} <BT>",
            f"NAME {rng.choice(NAMES)} QTH {rng.choice(QTHS)} <BT>",
            f"RIG {rng.choice(RIGS)} PWR {rng.choice([5, 10, 50, 100, 400])}W "
            f"WX {rng.choice(['SUNNY', 'RAIN', 'CLOUDY', 'SNOW'])} {rng.randint(-5, 30)}C",
            rng.choice(["HW CPY? <AR>", "TNX FER QSO 73 <SK>", "QSL VIA BURO <KN>", "GL ES 73 <AR>"]),
        ]
        out.append(" ".join(parts))
    return out


def cwgen(tool, path, text, rate):
    args = [tool, "--wpm", str(WPM), "--pitch", str(PITCH), "--rate", str(rate), "--level",
            str(LEVEL_DBFS), "--snr", str(SNR_DB), "--seed", str(SEED), "--lead", "1500",
            "--tail", "0", "--out", path, text]
    out = subprocess.run(args, capture_output=True, text=True, check=True)
    if "clipped" in out.stderr:
        sys.exit("cwgen clipped the clip: " + out.stderr)
    match = re.search(r"\(([0-9.]+) s at", out.stdout)
    if not match:
        sys.exit("cannot read the clip length from cwgen's output: " + out.stdout)
    return float(match.group(1))


def make_clip(tool, path, minutes, rate):
    """Keys about `minutes` of text; returns (text, seconds)."""
    count = 4
    seconds = cwgen(tool, path, " ".join(sentences(count)), rate)
    count = max(1, round(count * minutes * 60 / seconds))
    text = " ".join(sentences(count))
    return text, cwgen(tool, path, text, rate)


def pcm_data(path):
    """The sample bytes of a 16-bit mono WAV file."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        sys.exit(f"{path} is not a WAV file")
    pos = 12
    while pos + 8 <= len(data):
        chunk, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        if chunk == b"data":
            return data[pos + 8:pos + 8 + size]
        pos += 8 + size + (size & 1)
    sys.exit(f"{path} has no data chunk")


def write_repeated(path, pcm, repeats, rate):
    """A canonical 44-byte-header WAV of `pcm` repeated `repeats` times."""
    size = len(pcm) * repeats
    if size + WAV_HEADER - 8 > 0xFFFFFFFF:
        sys.exit("the recording would not fit a WAV file; lower --hours or --rate")
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", size + WAV_HEADER - 8) + b"WAVE")
        f.write(b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, rate, 2 * rate, 2, 16))
        f.write(b"data" + struct.pack("<I", size))
        for _ in range(repeats):
            f.write(pcm)


def read_memory_kb(pid):
    """(VmRSS, RssAnon, RssFile) of PID in kB, or None."""
    fields = {}
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                name, _, value = line.partition(":")
                if name in ("VmRSS", "RssAnon", "RssFile"):
                    fields[name] = int(value.split()[0])
    except OSError:
        return None
    if len(fields) < 3:
        return None
    return fields["VmRSS"], fields["RssAnon"], fields["RssFile"]


def read_offset(pid, path):
    """The read offset of PID's descriptor open on `path`, or None."""
    try:
        for fd in os.listdir(f"/proc/{pid}/fd"):
            try:
                if os.readlink(f"/proc/{pid}/fd/{fd}") != path:
                    continue
                with open(f"/proc/{pid}/fdinfo/{fd}") as f:
                    for line in f:
                        if line.startswith("pos:"):
                            return int(line.split()[1])
            except OSError:
                continue
    except OSError:
        pass
    return None


def decode_command(program, path, gain, workdir):
    return [program, "--decode", path, "--space", SPACE, "--lock-freq", str(PITCH), "--gain",
            gain, "--dict", os.path.join(workdir, "no-dict.txt")]


def watch_decode(command, path, rate, csv_path):
    """Runs the decoder, sampling it; returns (status, transcript, stderr, samples, cpu, wall)."""
    samples = []  # (seconds, audio hours, rss kB, anon kB, file kB)
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        process = subprocess.Popen(command, stdout=out, stderr=err,
                                   env=dict(os.environ, OMP_NUM_THREADS="1"))
        hours = 0.0
        while process.poll() is None:
            memory = read_memory_kb(process.pid)
            offset = read_offset(process.pid, path)
            if offset is not None:
                hours = max(hours, (offset - WAV_HEADER) / (2 * rate) / 3600)
            if memory is not None:
                samples.append((time.perf_counter() - start, hours, *memory))
            time.sleep(SAMPLE_SECONDS)
        wall = time.perf_counter() - start
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        out.seek(0)
        err.seek(0)
        transcript = out.read().decode("ascii", "replace")
        messages = err.read().decode("utf-8", "replace")
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    with open(csv_path, "w") as f:
        f.write("seconds,audio_hours,rss_kb,anon_kb,file_kb\n")
        for seconds, hours, rss, anon, file in samples:
            f.write(f"{seconds:.3f},{hours:.4f},{rss},{anon},{file}\n")
    return process.returncode, transcript, messages, samples, cpu, wall


def sample_at(samples, hours):
    """The first sample at or past `hours` of audio read."""
    for sample in samples:
        if sample[1] >= hours:
            return sample
    return None


def memory_text(sample):
    return f"{sample[2]} kB (private {sample[3]}, files {sample[4]})"


def cer_line(name, errors, length):
    rate = 100.0 * errors / length if length else float("nan")
    return f"  {name:<34} {errors:>6} errors in {length:>7} symbols: CER {rate:.3f} %"


def last_words(text, count):
    return " ".join(text.split()[-count:])


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(
        usage=argparse.SUPPRESS, description=__doc__,
        formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", default=os.path.join(here, "..", "build", "sonavista"))
    parser.add_argument("--hours", type=float, default=10)
    parser.add_argument("--clip-minutes", type=float, default=10)
    parser.add_argument("--rate", type=int, default=8000)
    parser.add_argument("--work", default=os.environ.get("TMPDIR", "/tmp"))
    parser.add_argument("--out")
    parser.add_argument("--keep", action="store_true")
    options = parser.parse_args()

    program = os.path.realpath(options.program)
    tool = os.path.join(os.path.dirname(program), "tools", "cwgen", "cwgen")
    for path in (program, tool):
        if not os.access(path, os.X_OK):
            sys.exit(f"long_run_decode.py: no program at {path}; build sonavista and cwgen")
    out_dir = options.out or tempfile.mkdtemp(prefix="long-run-decode.", dir=options.work)
    os.makedirs(out_dir, exist_ok=True)
    print(f"long_run_decode.py: results go to {out_dir}", flush=True)
    workdir = tempfile.mkdtemp(prefix="long-run-audio.", dir=options.work)
    try:
        summary, ok = run(options, program, tool, workdir, out_dir)
    finally:
        if options.keep:
            print(f"recording kept in {workdir}")
        else:
            shutil.rmtree(workdir)
    with open(os.path.join(out_dir, "summary.txt"), "w") as f:
        f.write(summary)
    print(summary, end="")
    sys.exit(0 if ok else 1)


def run(options, program, tool, workdir, out_dir):
    clip = os.path.join(workdir, "clip.wav")
    text, clip_seconds = make_clip(tool, clip, options.clip_minutes, options.rate)
    calibration = subprocess.run(
        decode_command(program, clip, "auto", workdir), capture_output=True, text=True)
    match = re.search(r"--gain auto chose ([-+0-9.]+) dB", calibration.stderr)
    if calibration.returncode != 0 or not match:
        sys.exit("the decoder could not measure the clip: " + calibration.stderr)
    gain = match.group(1)
    clip_text = calibration.stdout
    print(f"clip: {clip_seconds / 60:.2f} min, {len(symbols(text))} symbols, gain {gain} dB",
          flush=True)

    repeats = max(1, math.ceil(options.hours * 3600 / clip_seconds))
    total_hours = repeats * clip_seconds / 3600
    recording = os.path.join(workdir, "long.wav")
    write_repeated(recording, pcm_data(clip), repeats, options.rate)
    os.remove(clip)
    print(f"recording: {repeats} clips, {total_hours:.2f} h, "
          f"{os.path.getsize(recording) / 1e6:.0f} MB", flush=True)

    status, transcript, messages, samples, cpu, wall = watch_decode(
        decode_command(program, recording, gain, workdir), recording, options.rate,
        os.path.join(out_dir, "samples.csv"))
    keyed = " ".join([text] * repeats)
    for name, content in (("clip.txt", clip_text), ("long.txt", transcript),
                          ("keyed.txt", keyed + "\n")):
        with open(os.path.join(out_dir, name), "w") as f:
            f.write(content)

    speed = f": {total_hours * 3600 / cpu:.0f} x real time" if cpu > 0 else ""
    lines = [f"Long headless decode: {total_hours:.2f} h of CW at {WPM} WPM, {PITCH} Hz, "
             f"+{SNR_DB} dB SNR in 500 Hz, {options.rate} Hz",
             "  " + " ".join(decode_command("sonavista", "RECORDING", gain, "WORK")[1:]),
             f"  exit status {status}; {wall:.1f} s wall, {cpu:.1f} s CPU{speed}"]
    if messages.strip():
        lines += ["  messages: " + line for line in messages.strip().splitlines()]

    ok = status == 0
    lines.append("Resident memory at the marks (first sample at or past each):")
    marks = []
    for fraction in MARKS:
        mark = fraction * options.hours
        sample = sample_at(samples, mark)
        if sample is None:
            lines.append(f"  {mark:6.2f} h: never reached")
            ok = False
            continue
        marks.append(sample[2])
        lines.append(f"  {mark:6.2f} h: {memory_text(sample)} "
                     f"(at {sample[1]:.2f} h, {sample[0]:.1f} s into the run)")
    if marks:
        spread = max(marks) - min(marks)
        met = spread <= SPREAD_GOAL_KB and len(marks) == len(MARKS)
        ok = ok and met
        lines.append(f"  spread {spread} kB (goal: within {SPREAD_GOAL_KB} kB): "
                     f"{'met' if met else 'NOT met'}")
    hourly = []
    for hour in range(1, int(total_hours) + 1):
        sample = sample_at(samples, hour)
        if sample:
            hourly.append(f"{hour} h {sample[2]}")
    if hourly:
        lines.append("  each hour (kB): " + ", ".join(hourly))
    if samples:
        lines.append(f"  last sample, the recording read: {memory_text(samples[-1])} "
                     f"(at {samples[-1][1]:.2f} h, {samples[-1][0]:.1f} s into the run)")
        lines.append(f"  peak {max(s[2] for s in samples)} kB over {len(samples)} samples")

    lines.append("Copy (errors with a free start in the decoded text, separators dropped):")
    decoded = symbols(transcript)
    whole_ref = symbols(keyed.split(" ", 1)[1])
    lines.append(cer_line("whole run, after the first word", free_start_distance(whole_ref, decoded),
                          len(whole_ref)))
    last_ref = symbols(text)
    last_errors = free_start_distance(last_ref, decoded)
    lines.append(cer_line("last clip, at the end of the run", last_errors, len(last_ref)))
    clip_ref = symbols(text.split(" ", 1)[1])
    clip_errors = free_start_distance(clip_ref, symbols(clip_text))
    lines.append(cer_line("the clip decoded alone", clip_errors, len(clip_ref)))
    if 100.0 * last_errors / len(last_ref) > 100.0 * clip_errors / len(clip_ref) + 1:
        lines.append("  the end of the run decodes worse than the clip alone")
        ok = False
    lines.append("The last words keyed and decoded:")
    lines.append("  keyed:   " + last_words(keyed, 16))
    lines.append("  decoded: " + last_words(transcript, 16))
    return "\n".join(lines) + "\n", ok


if __name__ == "__main__":
    main()
