"""The conditions of the robust accuracy bench: how cwgen makes each clip, the goal of the robust
decoder there, and the genie bound that applies (see morse_limit.py beside this file)."""

from dataclasses import dataclass
from typing import Callable, Optional


@dataclass
class Condition:
    name: str
    snr: Optional[float]                  # dB in 500 Hz; None = clean
    extra: Callable[[int, float], list]   # cwgen arguments from the clip number and speed
    goal: Optional[float] = None          # CER % of the robust decoder
    spaced_goal: Optional[float] = None   # the same with each gap between words a symbol
    bound: Optional[tuple] = None         # morse_limit's fading: () = none, None = no bound
    turn: bool = False                    # a QSO turn: scored by the answer's first call


def plain(n, wpm):
    return []


def watterson(preset):
    return lambda n, wpm: ["--channel", preset]


# Spreads of the CCIR 520 channels for the genie's Rayleigh fading.
SPREADS = {"good": 0.1, "moderate": 0.5, "poor": 1.0}

# The QSO turn: a station ends its call, the answering one comes back after a pause, 55 Hz
# above or below, faster or slower in turn. Its first call is what the operator must copy.
TURN_TEXTS = [
    ("CQ CQ DE VE7CC VE7CC K", "VE7CC DE N0AX N0AX K"),
    ("CQ TEST DE SM5QRP SM5QRP K", "SM5QRP DE DL1ABC DL1ABC K"),
    ("CQ DX DE JA1XYZ JA1XYZ K", "JA1XYZ DE G4XYZ G4XYZ K"),
]


def turn_args(n, wpm):
    _, answer = TURN_TEXTS[n % len(TURN_TEXTS)]
    return ["--answer", answer, "--answer-pause", "1200",
            "--answer-offset", "55" if n % 2 else "-55",
            "--answer-wpm", f"{wpm * (1.25 if n % 4 < 2 else 0.8):g}"]


CONDITIONS = [
    Condition("clean", None, plain, 0.5),
    Condition("+10 dB", 10.0, plain, 1.0, bound=()),
    Condition("+3 dB", 3.0, plain, 3.0, bound=()),
    Condition("0 dB", 0.0, plain, 1.5, bound=()),
    Condition("-3 dB", -3.0, plain, 12.0, bound=()),
    Condition("fading", 10.0, lambda n, wpm: ["--fade", "20", "--fade-rate", "0.2"], 20.0,
              bound=(20.0, 0.2)),
    Condition("qrm 150", 10.0, lambda n, wpm: ["--qrm-offset", "150" if n % 2 else "-150",
                                               "--qrm-level", "-6", "--qrm-wpm",
                                               f"{wpm * 1.2:g}"], 2.0),
    Condition("carrier", 10.0, lambda n, wpm: ["--carrier-offset", "-150" if n % 2 else "150",
                                               "--carrier-level", "0"], 1.0),
    Condition("jitter", 10.0, lambda n, wpm: ["--jitter", "0.15"], 2.0),
    Condition("farnsw.", 10.0, lambda n, wpm: ["--farnsworth", f"{wpm * 0.6:g}"], 1.0),
    Condition("crashes", 10.0, lambda n, wpm: ["--crashes", "3", "--crash-level", "30"]),
    Condition("drift", 10.0, lambda n, wpm: ["--drift", "30"]),
    # Fades of 16 dB whose troughs reach 0 dB: a signal that stays copyable all through.
    Condition("fade to 0", 16.0, lambda n, wpm: ["--fade", "16", "--fade-rate", "0.2"], 1.0,
              bound=(16.0, 0.2)),
    # The conditions added since, after the older ones, which keep their clips.
    Condition("-6 dB", -6.0, plain, 45.0, bound=()),
    # Characters at their speed, words at under half of it: each gap between words counts.
    Condition("farns 0.45", 10.0, lambda n, wpm: ["--farnsworth", f"{wpm * 0.45:g}"],
              spaced_goal=1.0),
    Condition("good +10", 10.0, watterson("good"), 3.0, bound=("rayleigh", SPREADS["good"])),
    Condition("moder. +10", 10.0, watterson("moderate"), 4.0,
              bound=("rayleigh", SPREADS["moderate"])),
    Condition("poor +10", 10.0, watterson("poor"), 5.0, bound=("rayleigh", SPREADS["poor"])),
    Condition("flutt. +10", 10.0, watterson("flutter"), 20.0),
    Condition("good +3", 3.0, watterson("good"), 10.0, bound=("rayleigh", SPREADS["good"])),
    Condition("moder. +3", 3.0, watterson("moderate"), 12.0,
              bound=("rayleigh", SPREADS["moderate"])),
    Condition("poor +3", 3.0, watterson("poor"), 14.0, bound=("rayleigh", SPREADS["poor"])),
    Condition("flutt. +3", 3.0, watterson("flutter")),
    # Each mark starts 50, 65 or 80 Hz high and settles in 14, 22 or 30 ms.
    Condition("chirp", 6.0, lambda n, wpm: ["--chirp", str(50 + 15 * (n % 3)),
                                            "--chirp-settle", str(14 + 8 * (n // 3 % 3))], 1.0),
    Condition("bug", 10.0, lambda n, wpm: ["--bug", "4.4", "--jitter", "0.1"]),
    Condition("receiver", 0.0, lambda n, wpm: ["--receiver", "ssb" if n % 2 else "cw", "--agc"]),
    Condition("QSO turn", 6.0, turn_args, turn=True),
]
