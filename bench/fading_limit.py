#!/usr/bin/python3
"""Bound for a detector that must estimate the fading channel's gain, beside the known-gain genie.

Usage: /usr/bin/python3 fading_limit.py [--only NAME] [--precision 0.1] [--seed 1] [--self-check]
Needs Debian's python3-numpy and python3-scipy.

Channel (cwgen's Watterson channel, SNR = mean key-down power over the noise in 500 Hz): the
complex baseband of the keyed tone is b(t) g(t) plus white noise, where b is the keying and g a
complex Gaussian process of unit mean power whose Doppler spectrum is Gaussian with a two-sigma
width of the spread. Two paths of equal mean power whose delay (at most 2 ms) is far below a dot
add up to one such process; the key's 5 ms edges are left square, which only gives the detector
more energy than the real signal has.

Observation: each dot-length slot is cut into M sub-slots, and each sub-slot's matched filter
output is y = b mu g + n, n complex Gaussian with unit variance per component, mu^2 = 2E/N0 of
the sub-slot (as morse_limit.py, beside this file, normalises). The gain process is sampled at
the sub-slot centres with the exact covariance the generator here has. Errors happen in deep
fades, and what a slot carries is the gain's power averaged over the slot: one gain per slot
(M = 1, as morse_limit.py's --spread takes it) makes deep fades too likely and the bound too
high (poor, +10 dB, 12 WPM: 1.5 % instead of 0.6 %; the coherent genie 0.7 % instead of
0.3 %). So M is the smallest number for which the gain's amplitude moves by at most 1 / mu of
the slot within a sub-slot (2 pi sigma T / M, sigma = spread / 2), capped at 16. More
sub-slots tell more, so the figures fall towards the continuous-time limit as M grows; doubling
M moved them by less than their interval (poor +10 at 12 WPM: M = 6 0.63 %, 12 0.60 %;
flutter +10 at 45 WPM: 7 3.82 %, 14 3.65 %; at 25 and 32 WPM, where the cap holds: 16 1.29 %,
32 1.35 %; flutter +3 at 12 to 25 WPM: 16 6.34 %, 32 6.32 %).

Known-gain genie (the old bound): told the complex gain of every sub-slot (coherent), or told
it but for one common phase per slot (non-coherent; with M = 1 its magnitude, as
morse_limit.py's). Each slot's log-likelihood ratio depends on that slot only.

Estimating genie (the new bound): told the carrier, the slot grid, the SNR, the fading's
statistics (Doppler spectrum, mean power) and the true keying of every other slot, but not the
gain. Given that, the observation is zero-mean Gaussian under either value of the slot, and the
exact posterior log-odds of the slot is a likelihood ratio of two Gaussians, a quadratic form:
    LLR_k = log CN(y_k; m_k, C_k) - log CN(y_k; 0, 2I),
where m_k, C_k are the mean and covariance of the slot's outputs y_k given all the others under
"mark": the Wiener interpolation of the gain from the neighbouring marks, and its error. For a
mark slot they come from the precision matrix P of the marks' outputs z: y_k given the rest has
covariance P_kk^-1 and y_k - m_k = P_kk^-1 (P z)_k. Observations whose gain correlates with the
slot's by less than 1e-6 are left out, which loses nothing measurable.
Why it is a lower bound, slot by slot: a decoder told only the statistics decides each slot by
some function of the audio; that function is one of the rules open to the genie, who knows
more, so no decoder's slot error is below the genie's Bayes error. And the known-gain genie
could draw the other slots' outputs itself from the slot's gain (given the gain they do not
depend on the slot), so the estimating genie's slot error is never below the known-gain one's.

Character error rate: the slot log-likelihood ratios go through the same valid-Morse sequence
rule as morse_limit.py (the maximum-likelihood slot sequence over the code's grammar), scored by
Levenshtein distance against the bench's text. With a known gain the slots are independent and
the estimating genie's ratios are the known-gain ones, so the figure reduces to the old bound.
It is a bound in the old bound's sense: the best sequence rule known, fed with evidence no
decoder has (each slot judged with the gain interpolated from truly keyed neighbours, also on
paths that key them otherwise); not a theorem about the edit distance, which the sequence rule
does not minimise.

Precision: trials are added at every speed until the 95 % confidence interval of the mean CER
(mean over the speeds) is within the relative precision of the new bound, or the trial cap is
reached. Each batch has its own seed from --seed, the cell and the speed: runs repeat exactly.

Deterministic fades (the bench's "fading" and "fade to 0"): the gain is a known function of time
up to the fade's phase and the signal's level, two numbers the marks of the clip tell to within
0.05 dB of gain (Cramer-Rao, printed); the carrier's phase holds over the clip and is learnt as
well. Told the statistics, the detector is then the coherent known-gain genie, so no tighter
bound follows from estimating the gain, and the goal stays.
"""
import argparse
import math
import os
import sys

import numpy as np
from scipy.linalg import cho_factor, cho_solve
from scipy.special import i0e

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import morse_limit  # noqa: E402

# Sub-slots are short enough that the gain's amplitude moves within one by less than the amplitude
# at which a slot turns doubtful (1 / mu): errors happen in deep fades, and a slot's energy is
# the gain's power averaged over the slot, so a gain taken at the slot's centre only would make
# deep fades too likely. Capped for flutter, where M is checked against twice the cap.
MAX_SUBSLOTS = 16
# Observations whose gain correlates with the slot's by less than this are left out.
CORRELATION_FLOOR = 1e-6


def subslots(spread_hz, wpm, snr_db):
    """Sub-slots per slot: the gain's amplitude changes at an rms rate of 2 pi sigma per second
    (sigma = spread / 2, Gaussian spectrum of unit power), so over a sub-slot of T / M by
    2 pi sigma T / M, which is held at or below 1 / mu of the whole slot."""
    mu = math.sqrt(float(morse_limit.mu2_of(snr_db, wpm)))
    return min(MAX_SUBSLOTS, max(1, math.ceil(2 * math.pi * spread_hz / 2 * 1.2 / wpm * mu)))


class GainProcess:
    """Complex Gaussian gain of unit mean power at n points dt apart, with a Gaussian Doppler
    spectrum of two-sigma width spread_hz: white noise shaped in the frequency domain over at
    least twice the length, so the circular wrap does not correlate the ends. `r` is its exact
    autocorrelation at lags 0..n-1 (real: the spectrum is even)."""

    def __init__(self, n, dt, spread_hz):
        self.n = n
        size = 1 << int(math.ceil(math.log2(2 * n)))
        f = np.fft.fftfreq(size, d=dt)
        spectrum = np.exp(-f * f / (2 * (spread_hz / 2) ** 2))
        self.power = spectrum * size / spectrum.sum()          # |H|^2, its mean is 1
        self.filter = np.sqrt(self.power)
        self.r = np.fft.ifft(self.power).real[:n]

    def draw(self, trials, rng):
        size = self.filter.size
        w = (rng.standard_normal((trials, size)) + 1j * rng.standard_normal((trials, size))) \
            / math.sqrt(2)
        return np.fft.ifft(np.fft.fft(w, axis=1) * self.filter, axis=1)[:, :self.n]


def _log_ratio(y, mean, cov):
    """log CN(y; mean, cov) - log CN(y; 0, 2I) for blocks: y, mean (B, t, M), cov (t, M, M)."""
    d = y - mean
    cinv = np.linalg.inv(cov)
    quad = np.einsum('btm,tmn,btn->bt', d.conj(), cinv, d).real
    _, logdet = np.linalg.slogdet(cov)
    m = y.shape[2]
    return -quad - logdet[None, :] + 0.5 * np.sum(np.abs(y) ** 2, axis=2) + m * math.log(2)


class EstimatingGenie:
    """Per-slot log-likelihood ratios of the genie told the keying of every other slot and the
    fading's statistics, not the gain. The matrices depend on the keying only, so they are
    built once for a text, speed and SNR and applied to every trial."""

    def __init__(self, bits, m, r, mu_s):
        self.bits, self.m, self.mu_s = bits, m, mu_s
        L = bits.size
        above = np.flatnonzero(np.abs(r) >= CORRELATION_FLOOR)
        reach = int(math.ceil((above[-1] + 1) / m)) if above.size else 0   # slots
        # Slots are solved in blocks, each with the marks within `reach` of it; a block as long as
        # the reach costs least (blocks of C slots cost about (C + 2 reach)^3 / C each slot).
        block = max(16, reach)
        sub_bits = np.repeat(bits, m)
        self.blocks = []
        for a in range(0, L, block):
            b = min(L, a + block)
            lo, hi = max(0, a - reach) * m, min(L, b + reach) * m
            data = lo + np.flatnonzero(sub_bits[lo:hi])
            targets = np.arange(a, b)
            marks, spaces = targets[bits[a:b] == 1], targets[bits[a:b] == 0]
            self.blocks.append(self._block(data, marks, spaces, r))

    def _block(self, data, marks, spaces, r):
        m, mu2 = self.m, self.mu_s ** 2
        lag = lambda p, q: r[np.abs(p[:, None] - q[None, :])]
        offs = np.arange(m)
        mark_sub = (marks[:, None] * m + offs).ravel()
        space_sub = (spaces[:, None] * m + offs).ravel()
        own = lag(offs, offs)[None, :, :]                                  # (1, M, M)
        out = {'data': data, 'marks': mark_sub, 'spaces': space_sub}
        if data.size == 0:
            out['space_cov'] = mu2 * own + 2 * np.eye(m)
            return out
        chol = cho_factor(mu2 * lag(data, data) + 2 * np.eye(data.size))
        precision = cho_solve(chol, np.eye(data.size))
        where = np.searchsorted(data, mark_sub).reshape(marks.size, m)
        out['mark_where'] = where
        out['mark_p'] = precision[where[:, :, None], where[:, None, :]]    # (t, M, M)
        out['precision'] = precision
        if spaces.size:
            cross = lag(space_sub, data)                                   # (tM, D)
            gain = cross @ precision
            out['space_gain'] = mu2 * gain                                 # mean = z @ gain.T
            explained = np.einsum('tmd,tnd->tmn', gain.reshape(spaces.size, m, -1),
                                  cross.reshape(spaces.size, m, -1))
            out['space_cov'] = mu2 * (own - mu2 * explained) + 2 * np.eye(m)
        return out

    def llr(self, y):
        """y: (B, L*M) sub-slot outputs -> (B, L) slot log-likelihood ratios."""
        B, m = y.shape[0], self.m
        out = np.zeros((B, self.bits.size))
        for blk in self.blocks:
            marks, spaces = blk['marks'], blk['spaces']
            if marks.size:
                pz = y[:, blk['data']] @ blk['precision']                  # (B, D)
                u = pz[:, blk['mark_where']]                               # (B, t, M)
                pinv = np.linalg.inv(blk['mark_p'])
                quad = np.einsum('btm,tmn,btn->bt', u.conj(), pinv, u).real
                _, logdet = np.linalg.slogdet(blk['mark_p'])
                ym = y[:, marks].reshape(B, -1, m)
                out[:, marks[::m] // m] = (-quad + logdet[None, :] + 0.5 *
                                           np.sum(np.abs(ym) ** 2, axis=2) + m * math.log(2))
            if spaces.size:
                ys = y[:, spaces].reshape(B, -1, m)
                mean = (np.zeros_like(ys) if blk['data'].size == 0 else
                        (y[:, blk['data']] @ blk['space_gain'].T).reshape(B, -1, m))
                out[:, spaces[::m] // m] = _log_ratio(ys, mean, blk['space_cov'])
        return out


class Cell:
    """One text, speed, mean SNR and spread: draws trials and scores the three detectors."""

    def __init__(self, text, wpm, snr_db, spread_hz, m=None):
        self.bits = morse_limit.text_to_slots(text)
        self.ref = morse_limit.nospace(morse_limit.clean_text(text))
        self.m = m or subslots(spread_hz, wpm, snr_db)
        mu2 = float(morse_limit.mu2_of(snr_db, wpm))
        self.mu_s = math.sqrt(mu2 / self.m)
        self.process = GainProcess(self.bits.size * self.m, 1.2 / wpm / self.m, spread_hz)
        self.genie = EstimatingGenie(self.bits, self.m, self.process.r, self.mu_s)

    def llrs(self, trials, rng):
        """{detector: (B, L) slot log-likelihood ratios} of one batch of trials."""
        m, L = self.m, self.bits.size
        g = self.process.draw(trials, rng)
        sub_bits = np.repeat(self.bits, m)
        noise = rng.standard_normal((trials, L * m)) + 1j * rng.standard_normal((trials, L * m))
        y = sub_bits * self.mu_s * g + noise
        matched = (y * np.conj(self.mu_s * g)).reshape(trials, L, m).sum(axis=2)
        energy = 0.5 * (self.mu_s ** 2 * np.abs(g) ** 2).reshape(trials, L, m).sum(axis=2)
        # Non-coherent: told the gain but for one common phase per slot (with M = 1 its
        # magnitude, as morse_limit.py's non-coherent genie).
        x = np.abs(matched)
        out = {'coherent': matched.real - energy,
               'non-coherent': np.log(i0e(x)) + x - energy,
               'estimating': self.genie.llr(y)}
        return out

    def batch(self, trials, rng):
        """{detector: (per-trial CER array, slot error rate at equal priors)}."""
        res = {}
        on = self.bits == 1
        for name, lr in self.llrs(trials, rng).items():
            hyps = morse_limit.fsm().decode(lr)
            cer = np.array([morse_limit.levenshtein(self.ref, h) for h in hyps]) / len(self.ref)
            slot = 0.5 * (np.mean(lr[:, on] < 0) + np.mean(lr[:, ~on] > 0))
            res[name] = (cer, slot)
        return res


def sequence_bound(text, speeds, snr_db, spread_hz, seed, cell_index, precision, batch,
                   max_trials, m=None):
    """Mean CER over the speeds with its 95 % interval, per detector, adding batches at every
    speed until the estimating genie's interval is within `precision` of its mean."""
    cells = {w: Cell(text, w, snr_db, spread_hz, m) for w in speeds}
    per = {w: {} for w in speeds}
    slots = {w: {} for w in speeds}
    done, k = False, 0
    while not done:
        for w in speeds:
            rng = np.random.default_rng([seed, cell_index, int(round(w * 10)), k])
            for name, (cer, slot) in cells[w].batch(batch, rng).items():
                per[w].setdefault(name, []).append(cer)
                slots[w].setdefault(name, []).append(slot)
        k += 1
        summary = summarise(per, speeds)
        mean, half = summary['estimating'][:2]
        done = (mean > 0 and half <= precision * mean) or k * batch >= max_trials
    summary = summarise(per, speeds)
    for name in summary:
        summary[name] += (float(np.mean([np.mean(slots[w][name]) for w in speeds])),)
    return summary, k * batch, {w: cells[w].m for w in speeds}


def summarise(per, speeds):
    """{detector: (mean CER %, 95 % half-width %)} over the speeds, equal weight each."""
    out = {}
    for name in per[speeds[0]]:
        means, variances = [], []
        for w in speeds:
            x = np.concatenate(per[w][name])
            means.append(x.mean())
            variances.append(x.var(ddof=1) / x.size if x.size > 1 else 0.0)
        mean = 100 * np.mean(means)
        half = 100 * 1.96 * math.sqrt(sum(variances)) / len(speeds)
        out[name] = (mean, half)
    return out


def known_fade_bound(text, speeds, snr_db, fade, coherent, rng, batches=6, size=10):
    """Mean CER % over the speeds of morse_limit's known-gain genie under a deterministic fade
    (random starting phase), with the 95 % half-width from the spread of batch means."""
    means, variances = [], []
    for w in speeds:
        x = [np.divide(*morse_limit.simulate(text, w, snr_db, coherent, size, rng, fade,
                                             detectors=("viterbi",))["viterbi"])
             for _ in range(batches)]
        means.append(np.mean(x))
        variances.append(np.var(x, ddof=1) / batches)
    return 100 * np.mean(means), 100 * 1.96 * math.sqrt(sum(variances)) / len(speeds)


def fade_learning_db(text, wpm, snr_db, depth_db, rate_hz, phases=16):
    """How well the marks of the clip tell a deterministic fade's gain: the Cramer-Rao standard
    deviation (dB) of the log gain at the worst slot, from the fade's phase and the signal's
    level learnt jointly (the carrier phase decouples from both), the worst over the fade's
    starting phase."""
    bits = morse_limit.text_to_slots(text)
    t = (np.arange(bits.size) + 0.5) * 1.2 / wpm
    on = bits == 1
    mu2 = float(morse_limit.mu2_of(snr_db, wpm))
    c = depth_db / 20 * math.log(10) / 2          # log g = -c (1 - cos(2 pi f t + phi))
    worst = 0.0
    for phi in np.linspace(0, 2 * np.pi, phases, endpoint=False):
        x = 2 * np.pi * rate_hz * t[on] + phi
        g = np.exp(-c * (1 - np.cos(x)))
        dlog = -c * np.sin(x)                      # d log g / d phi
        rows = np.stack([g * dlog, g])             # d mean / d (phi, log level), over mu
        cov = np.linalg.inv(mu2 * rows @ rows.T)
        v = np.stack([dlog, np.ones_like(dlog)])
        worst = max(worst, float(np.sqrt(np.max(np.einsum('in,ij,jn->n', v, cov, v)))))
    return 20 / math.log(10) * worst


# ---------------------------------------------------------------- closed-form checks
def self_check(trials=20000, seed=3):
    """The estimating genie against two closed forms; returns a list of failures."""
    rng = np.random.default_rng(seed)
    failures = []
    # 1. A lone slot under flat Rayleigh fading, no other marks to learn from: the test is an
    # energy detector between CN(0, 2) and CN(0, mu^2 + 2), whose errors have a closed form.
    mu2 = 20.0
    for m in (1, 3):
        mu_s = math.sqrt(mu2 / m)
        r = np.ones(m)                        # one gain over the slot
        for bit in (0, 1):
            bits = np.array([bit])
            genie = EstimatingGenie(bits, m, r, mu_s)
            g = (rng.standard_normal((trials, 1)) + 1j * rng.standard_normal((trials, 1))) \
                / math.sqrt(2)
            y = bit * mu_s * g + rng.standard_normal((trials, m)) \
                + 1j * rng.standard_normal((trials, m))
            lr = genie.llr(y)[:, 0]
            # Under CN(0, 2I + mu_s^2 11^T) the LLR is a function of |sum y|^2 only.
            s2 = np.abs(y.sum(axis=1)) ** 2
            a, c = 2.0 * m, 2.0 * m + mu2 * m                 # variances of sum y
            exact = s2 / a - s2 / c - math.log(c / a)
            if not np.allclose(lr, exact, atol=1e-8):
                failures.append(f"lone slot, M={m}: LLR differs from the closed form")
            # threshold on |sum y|^2: t = log(c/a) / (1/a - 1/c); tails of exponentials
            t = math.log(c / a) / (1 / a - 1 / c)
            want = math.exp(-t / a) if bit == 0 else 1 - math.exp(-t / c)
            got = np.mean(lr > 0) if bit == 0 else np.mean(lr < 0)
            tol = 4 * math.sqrt(want * (1 - want) / trials) + 1e-3
            if abs(got - want) > tol:
                failures.append(f"lone slot M={m} bit={bit}: error {got:.4f}, closed form "
                                f"{want:.4f}")
    # 2. A gain that stays put over many marks: learnt from them, the slot's error tends to the
    # coherent detector's under Rayleigh fading, E Q(mu |g| / 2) = (1 - sqrt(x / (1 + x))) / 2
    # with x = mu^2 / 8: 200 marks leave the estimate's noise at 1 % of the slot's own, so the
    # genie lands within the Monte Carlo spread of the closed form.
    mu2 = 8.0
    n = 201
    bits = np.ones(n, dtype=np.int8)
    bits[n // 2] = 0
    genie = EstimatingGenie(bits, 1, np.ones(n), math.sqrt(mu2))
    errs = []
    for bit in (0, 1):
        b = bits.copy()
        b[n // 2] = bit
        g = (rng.standard_normal((trials // 4, 1)) + 1j * rng.standard_normal((trials // 4, 1))) \
            / math.sqrt(2)
        y = b * math.sqrt(mu2) * g + rng.standard_normal((trials // 4, n)) \
            + 1j * rng.standard_normal((trials // 4, n))
        lr = genie.llr(y)[:, n // 2]
        errs.append(np.mean(lr > 0) if bit == 0 else np.mean(lr < 0))
    got = 0.5 * sum(errs)
    x = mu2 / 8
    coherent = 0.5 * (1 - math.sqrt(x / (1 + x)))
    if not coherent * 0.93 <= got <= coherent * 1.1:
        failures.append(f"static gain: slot error {got:.4f}, coherent closed form "
                        f"{coherent:.4f} (expected just above it)")
    return failures


# ---------------------------------------------------------------- command line
def spread_of(condition):
    """The Doppler spread of a bench condition's Watterson channel, None without one."""
    from robust_conditions import SPREADS
    extra = condition.extra(1, 25)
    if "--channel" not in extra:
        return None
    return SPREADS[extra[extra.index("--channel") + 1]]


def bench_cells():
    """(name, mean SNR, spread or None for a deterministic fade, fade, goal) of the bench."""
    from robust_conditions import CONDITIONS
    out = []
    for c in CONDITIONS:
        spread = spread_of(c)
        if spread is not None:
            out.append((c.name, c.snr, spread, None, c.goal))
        elif c.bound:
            out.append((c.name, c.snr, None, c.bound, c.goal))
    return out


def main(argv=None):
    from decode_accuracy import TEXT
    from robust_accuracy import SPEEDS
    p = argparse.ArgumentParser(
        description="CER bound (%) of a detector that must estimate the fading gain (told the\n"
                    "fading's statistics and the keying of every other slot), beside the\n"
                    "known-gain genie, for the fading cells of the robust accuracy bench. Prints\n"
                    "per cell: the known-gain genie (coherent / non-coherent), the new bound with\n"
                    "its 95 % interval, 1.5 times it, the bench's goal and the goal it implies (a\n"
                    "goal below 1.5 times the bound becomes 1.5 times it).",
        epilog=__doc__[__doc__.index("Channel ("):],
        formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--only", metavar="NAME", help="only the cells whose names contain this")
    p.add_argument("--precision", type=float, default=0.10,
                   help="relative half-width of the 95 %% interval of the new bound (0.10)")
    p.add_argument("--batch", type=int, default=40, help="trials per speed and batch (40)")
    p.add_argument("--max-trials", type=int, default=2000, help="trials per speed at most (2000)")
    p.add_argument("--speeds", metavar="WPM,...",
                   help="comma-separated WPM (the bench's: 12,18,25,32,40,45)")
    p.add_argument("--subslots", type=int, metavar="M",
                   help="sub-slots per slot (default: from the spread, speed and SNR)")
    p.add_argument("--seed", type=int, default=1, help="seed of every batch's noise and fading (1)")
    p.add_argument("--self-check", action="store_true",
                   help="check the estimating genie against closed forms and exit (0 = pass)")
    a = p.parse_args(argv)
    if a.self_check:
        failures = self_check()
        for f in failures:
            print("FAIL:", f)
        print("self-check:", "failed" if failures else "passed")
        return 1 if failures else 0
    speeds = [float(s) for s in a.speeds.split(",")] if a.speeds else SPEEDS
    print(f"CER %, mean over {len(speeds)} speeds {speeds} WPM, the bench's text "
          f"({len(morse_limit.nospace(morse_limit.clean_text(TEXT)))} symbols), valid-Morse "
          f"sequence rule; [95 % interval]")
    print(f"{'cell':>11} {'known gain c / n':>17} {'estimating genie':>22} {'x1.5':>6} "
          f"{'goal':>5} {'new goal':>8}  trials/speed, sub-slots, slot errors % (c / est)")
    for index, (name, snr, spread, fade, goal) in enumerate(bench_cells()):
        if a.only and a.only not in name:
            continue
        if spread is None:
            rng = np.random.default_rng([a.seed, index])
            (c, ch), (n, _) = (known_fade_bound(TEXT, speeds, snr, fade, coh, rng)
                               for coh in (True, False))
            learnt = max(fade_learning_db(TEXT, w, snr, *fade) for w in speeds)
            print(f"{name:>11} {c:7.2f} / {n:<7.2f} {c:7.2f} [{c - ch:5.2f},{c + ch:6.2f}] "
                  f"{1.5 * c:6.2f} {goal:5.1f} {goal:8.1f}  deterministic fade: the estimating "
                  f"genie is the coherent one (gain learnt to {learnt:.3f} dB, Cramer-Rao); "
                  f"no tighter bound, goal kept")
            continue
        summary, trials, ms = sequence_bound(TEXT, speeds, snr, spread, a.seed, index,
                                             a.precision, a.batch, a.max_trials, a.subslots)
        c, e = summary['coherent'], summary['estimating']
        n = summary.get('non-coherent')
        ntext = f"{n[0]:<7.2f}" if n else f"{'-':<7}"
        bound15 = 1.5 * e[0]
        goals = (f"{goal:5.1f} {max(goal, bound15):8.2f}" if goal is not None else
                 f"{'-':>5} {'-':>8}")
        mtext = "/".join(str(ms[w]) for w in speeds)
        print(f"{name:>11} {c[0]:7.2f} / {ntext} {e[0]:7.2f} "
              f"[{e[0] - e[1]:5.2f},{e[0] + e[1]:6.2f}] {bound15:6.2f} {goals}  {trials}, "
              f"{mtext}, {100 * c[2]:.3f} / {100 * e[2]:.3f}", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
