#include "robust_cw/level_tracker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

#include "cwgen/gaussian_source.h"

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
        levels.push(power, down);
        if (!down) levels.pushQuiet(power);
        if (frame > 5 * kFramesPerSecond && markPower(frame) > 4 && levels.mark() > 0) {
          errorSum += std::abs(10 * std::log10(levels.mark() / markPower(frame)));
          ++errorFrames;
        }
      }
    }
  }
  return {errorSum / errorFrames, levels.swingDb()};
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

}  // namespace
}  // namespace sv::robust
