#include "robust_cw/level_tracker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "cwgen/gaussian_source.h"
#include "cwgen/watterson_channel.h"

namespace sv::robust {
namespace {

constexpr double kFramesPerSecond = 500;
constexpr int kUnitFrames = 25;   // 48 WPM frames, about 25 WPM's dot at 500 frames a second
constexpr double kPeakSnr = 100;  // the mark over the noise in the matched bandwidth, 20 dB

struct Tracking {
  double meanErrorDb = 0;  // of the mark level, over the frames where it stands above the noise
  double swingDb = 0;      // at the end
};

// Thirty seconds of frames keyed in dots, dashes and gaps, with the key state known, the mark
// level swinging `fadeDb` down and back every five seconds.
Tracking Track(double fadeDb) {
  LevelTracker levels(kFramesPerSecond);
  cwgen::GaussianSource gauss(3);
  const auto noise = [&gauss] { return std::sqrt(0.5) * gauss.Next(); };
  double errorSum = 0;
  int errorFrames = 0;
  int frame = 0;
  const auto markPower = [&](int f) {
    const double t = f / kFramesPerSecond;
    const double downDb = fadeDb * (1 - std::cos(2 * std::numbers::pi * 0.2 * t)) / 2;
    return kPeakSnr * std::pow(10.0, -downDb / 10);
  };
  while (frame < 30 * kFramesPerSecond) {
    for (const auto& [units, down] : {std::pair{1, true},
                                      {1, false},
                                      {3, true},
                                      {1, false},
                                      {1, true},
                                      {3, false},
                                      {3, true},
                                      {7, false}}) {
      for (int i = 0; i < units * kUnitFrames; ++i, ++frame) {
        const double a = down ? std::sqrt(markPower(frame)) : 0;
        const double power = std::norm(std::complex<double>(a + noise(), noise()));
        levels.push(power, down, false);
        if (!down) levels.pushQuiet(power, power);
        if (frame > 5 * kFramesPerSecond && markPower(frame) > 4 && levels.mark() > 0) {
          errorSum += std::abs(10 * std::log10(levels.mark() / markPower(frame)));
          ++errorFrames;
        }
      }
    }
  }
  return {errorSum / errorFrames, levels.swingDb()};
}

// Louder noise at once (the volume turned up): the powers learnt move with it, and those that
// would pass an end of the grid pile up there instead of being lost.
TEST(DecayingHistogram, ScalesEveryPowerLearntAndKeepsThoseBeyondTheGrid) {
  const struct {
    const char* what;
    double factor;
    double powerDb;  // the one power learnt, in the middle of a half-decibel bin
  } cases[] = {{"20 dB up", 100, -29.75},
               {"20 dB down", 0.01, -29.75},
               {"60 dB up, past the top", 1e6, 30.25},
               {"60 dB down, past the bottom", 1e-6, -149.75}};
  DecayingHistogram top(100, 10), bottom(100, 10);
  top.add(1e30);
  bottom.add(1e-30);
  for (const auto& c : cases) {
    DecayingHistogram h(100, 10);
    const double power = std::pow(10.0, c.powerDb / 10);
    for (int i = 0; i < 50; ++i) h.add(power);
    h.scale(c.factor);
    const double expected =
        std::clamp(power * c.factor, bottom.percentile(0.5), top.percentile(0.5));
    EXPECT_NEAR(10 * std::log10(h.percentile(0.5) / expected), 0, 0.1) << c.what;
  }
}

TEST(LevelTracker, FollowsAFadeWithoutUnsettlingASteadySignal) {
  const Tracking steady = Track(0);
  const Tracking fading = Track(20);
  // A steady mark level hardly moves, and is read from the last second as ever.
  EXPECT_LT(steady.swingDb, 1.5);
  EXPECT_LT(steady.meanErrorDb, 0.5);
  // A fade is told from it, and followed closer than the last second's marks follow it: they
  // are 4 dB off on average, 6 dB on the steep slopes.
  EXPECT_GT(fading.swingDb, 4.0);
  EXPECT_LT(fading.meanErrorDb, 3.3);
}

// Two minutes keyed in the same dots, dashes and gaps through a Rayleigh path with the CCIR
// 520 moderate channel's spread (0.5 Hz), whose gain the test knows, its mean mark 20 dB over
// the noise: the share of the key-down frames, where the path's gain stands no more than 10 dB
// under its mean, at which the mark level stands 6 dB or more above the gain. There a mark
// weighed against that level is read as key up, though it stands 10 dB over the noise.
double OverratedShare(std::uint64_t seed) {
  constexpr double kSeconds = 120;
  LevelTracker levels(kFramesPerSecond);
  const cwgen::RayleighPath path(kSeconds, static_cast<int>(kFramesPerSecond), 0.5, 1.0, seed);
  cwgen::GaussianSource gauss(seed + 1);
  const auto noise = [&gauss] { return std::sqrt(0.5) * gauss.Next(); };
  int overrated = 0;
  int markFrames = 0;
  int frame = 0;
  while (frame < (kSeconds - 1) * kFramesPerSecond) {
    for (const auto& [units, down] : {std::pair{1, true},
                                      {1, false},
                                      {3, true},
                                      {1, false},
                                      {1, true},
                                      {3, false},
                                      {3, true},
                                      {7, false}}) {
      for (int i = 0; i < units * kUnitFrames; ++i, ++frame) {
        const double gain = std::norm(path.At(static_cast<std::size_t>(frame)));
        const std::complex<double> tone =
            down ? std::sqrt(kPeakSnr * gain) * std::complex<double>(1, 0) : 0.0;
        const double power = std::norm(tone + std::complex<double>(noise(), noise()));
        levels.push(power, down, false);
        if (!down) levels.pushQuiet(power, power);
        if (down && frame > 5 * kFramesPerSecond && gain >= 0.1 && levels.mark() > 0) {
          overrated += levels.mark() >= 4 * kPeakSnr * gain;
          ++markFrames;
        }
      }
    }
  }
  return static_cast<double>(overrated) / markFrames;
}

TEST(LevelTracker, FollowsARayleighPathsDropsWithoutLosingTheMarks) {
  // Held to the last second's marks while the swing stays under 2.5 dB, the level overrated
  // the gain that far at 1.3 % of them; taken from the last fifth of a second from a 2 dB
  // swing on, at 0.3 %.
  double overrated = 0;
  for (const std::uint64_t seed : {21u, 22u, 23u}) overrated += OverratedShare(seed) / 3;
  EXPECT_LT(overrated, 0.008);
}

// The same keying through the moderate channel's Rayleigh path, each frame's own sum weighed
// against the levels: the share of the key-down frames whose gain stands 6 to 13 dB under its
// mean (7 to 14 dB over the noise) read as key up, and of the gaps' frames read as key down.
// With `edge`, the frames are told to lie at the edge of a mark at the tracked level, where
// they are weighed against that level alone.
struct Misread {
  double fadedMarks = 0;
  double gaps = 0;
};

Misread MisreadShares(std::uint64_t seed, bool edge) {
  constexpr double kSeconds = 120;
  LevelTracker levels(kFramesPerSecond);
  const cwgen::RayleighPath path(kSeconds, static_cast<int>(kFramesPerSecond), 0.5, 1.0, seed);
  cwgen::GaussianSource gauss(seed + 1);
  const auto noise = [&gauss] { return std::sqrt(0.5) * gauss.Next(); };
  int lost = 0, faded = 0, falseMarks = 0, gaps = 0;
  int frame = 0;
  while (frame < (kSeconds - 1) * kFramesPerSecond) {
    for (const auto& [units, down] : {std::pair{1, true}, {1, false}, {3, true}, {3, false}}) {
      for (int i = 0; i < units * kUnitFrames; ++i, ++frame) {
        const double gain = std::norm(path.At(static_cast<std::size_t>(frame)));
        const std::complex<double> tone =
            down ? std::sqrt(kPeakSnr * gain) * std::complex<double>(1, 0) : 0.0;
        const std::complex<double> sum = tone + std::complex<double>(noise(), noise());
        levels.push(std::norm(sum), down, false);
        if (!down) levels.pushQuiet(std::norm(sum), std::norm(sum));
        if (frame < 5 * kFramesPerSecond) continue;
        const double llr = levels.logLikelihoodRatio(sum, {}, edge);
        if (down && gain >= 0.05 && gain < 0.25) {
          lost += llr < 0;
          ++faded;
        } else if (!down) {
          falseMarks += llr > 0;
          ++gaps;
        }
      }
    }
  }
  return {static_cast<double>(lost) / faded, static_cast<double>(falseMarks) / gaps};
}

TEST(LevelTracker, WeighsAMarkAtAFadedLevelTooWithoutTakingTheGapsForMarks) {
  // Against the tracked level alone, 10 % of the faded marks were read as key up, 5 % with the
  // faded level beside it; the gaps' single frames read as key down went from 0.8 to 1.3 %.
  Misread plain, mixed;
  for (const std::uint64_t seed : {31u, 32u, 33u}) {
    const Misread p = MisreadShares(seed, true);
    const Misread m = MisreadShares(seed, false);
    plain.fadedMarks += p.fadedMarks / 3;
    plain.gaps += p.gaps / 3;
    mixed.fadedMarks += m.fadedMarks / 3;
    mixed.gaps += m.gaps / 3;
  }
  EXPECT_LT(mixed.fadedMarks, 0.6 * plain.fadedMarks);
  EXPECT_LT(mixed.gaps, 2 * plain.gaps);
}

TEST(LevelTracker, TakesOneStepOfTheLevelForNoFade) {
  // A steady signal whose level steps up 8 dB once, as when the volume is turned up or another
  // station answers: its swing stays a steady signal's, so that its marks are not read from
  // the shorter memory. The mean square of the changes rose to 6 dB.
  LevelTracker levels(kFramesPerSecond);
  cwgen::GaussianSource gauss(5);
  const auto noise = [&gauss] { return std::sqrt(0.5) * gauss.Next(); };
  double largestSwing = 0;
  int frame = 0;
  while (frame < 30 * kFramesPerSecond) {
    for (const auto& [units, down] : {std::pair{1, true}, {1, false}, {3, true}, {3, false}}) {
      for (int i = 0; i < units * kUnitFrames; ++i, ++frame) {
        const double mark = frame < 15 * kFramesPerSecond ? kPeakSnr : 6.3 * kPeakSnr;
        const double a = down ? std::sqrt(mark) : 0;
        const double power = std::norm(std::complex<double>(a + noise(), noise()));
        levels.push(power, down, false);
        if (!down) levels.pushQuiet(power, power);
        if (frame > 5 * kFramesPerSecond) largestSwing = std::max(largestSwing, levels.swingDb());
      }
    }
  }
  EXPECT_LT(largestSwing, 2.0);
}

TEST(LevelTracker, TakesTheNoiseOfAPowerAveragedOverPiecesFromItsOwnMedian) {
  // Quiet frames whose power is the mean of `dof` exponential pieces (mean 1): told how many,
  // the tracker finds the noise's mean; taken for a single sum's power, its median would read
  // a third too high at five pieces.
  for (const double dof : {1.0, 5.0, 10.0}) {
    LevelTracker levels(500);
    levels.setDegreesOfFreedom(dof);
    cwgen::GaussianSource gauss(7);
    for (int frame = 0; frame < 3000; ++frame) {
      double power = 0;
      for (int k = 0; k < static_cast<int>(dof); ++k) {
        const double re = gauss.Next(), im = gauss.Next();
        power += (re * re + im * im) / 2 / dof;
      }
      levels.pushQuiet(power, power);
      levels.push(power, false, false);
    }
    EXPECT_NEAR(levels.noise(), 1.0, 0.06) << dof << " pieces";
  }
}

// One second of near-silence, then `seconds` of noise of mean power 1 cut into the runs a
// detector on the silence's levels makes of it: 20 frames taken for a mark, 60 for a gap, the
// gap's frames pushed as quiet ones. Returns the noise level at the end.
double NoiseAfterSilence(double seconds) {
  LevelTracker levels(kFramesPerSecond);
  cwgen::GaussianSource gauss(5);
  const auto power = [&gauss](double mean) {
    const double re = gauss.Next(), im = gauss.Next();
    return mean * (re * re + im * im) / 2;
  };
  for (int frame = 0; frame < kFramesPerSecond; ++frame) {
    const double p = power(1e-12);
    levels.push(p, false, false);
    levels.pushQuiet(p, p);
  }
  for (int frame = 0; frame < seconds * kFramesPerSecond; ++frame) {
    const double p = power(1);
    const bool down = frame % 80 < 20;
    levels.push(p, down, false);
    if (!down) levels.pushQuiet(p, p);
  }
  return levels.noise();
}

TEST(LevelTracker, LearnsNoiseThatComesAfterSilenceAfreshFromTheGaps) {
  // The gaps' own noise stands 120 dB over the silence's: within a second the noise is learnt
  // again. The gaps it had learnt in the silence outweighed them for seconds, and read the
  // noise as marks with thousands of nats each.
  EXPECT_NEAR(10 * std::log10(NoiseAfterSilence(1)), 0, 3);
}

TEST(LevelTracker, StandsStillThroughDigitalSilence) {
  // Three seconds of keyed noise of mean power 1, two of digital silence (the input muted),
  // then the noise again: it is known at once. Learnt from the silence, it would stand far
  // under the noise that follows, and be learnt again only after a warm-up.
  LevelTracker levels(kFramesPerSecond);
  cwgen::GaussianSource gauss(4);
  for (int frame = 0; frame < 5.1 * kFramesPerSecond; ++frame) {
    const bool silent = frame >= 3 * kFramesPerSecond && frame < 5 * kFramesPerSecond;
    const double re = gauss.Next(), im = gauss.Next();
    const double p = silent ? 0 : (re * re + im * im) / 2;
    const bool down = frame % 80 < 20;
    levels.push(p, down, false);
    if (!down) levels.pushQuiet(p, p);
  }
  EXPECT_TRUE(levels.ready());
  EXPECT_NEAR(10 * std::log10(levels.noise()), 0, 3);
}

TEST(LevelTracker, KeepsItsNoiseWhereFadedMarksAreTakenForGaps) {
  LevelTracker levels(kFramesPerSecond);
  cwgen::GaussianSource gauss(9);
  const auto power = [&gauss](double mean) {
    const double re = gauss.Next(), im = gauss.Next();
    return mean * (re * re + im * im) / 2;
  };
  // Noise of mean power 1 heard in the gaps for five seconds, then a deep fade whose marks,
  // 15 dB over the noise, are taken for gaps for a second.
  for (int frame = 0; frame < 6 * kFramesPerSecond; ++frame) {
    const bool faded = frame >= 5 * kFramesPerSecond;
    const bool down = frame % 80 < 20;
    const double p = power(down ? 100 : (faded ? 30 : 1));
    levels.push(p, down, false);
    if (!down) levels.pushQuiet(p, p);
  }
  EXPECT_NEAR(10 * std::log10(levels.noise()), 0, 3);
}

}  // namespace
}  // namespace sv::robust
