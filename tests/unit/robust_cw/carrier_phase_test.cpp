#include "robust_cw/carrier_phase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>

namespace sv::robust {
namespace {

constexpr double kFramesPerSecond = 500;
constexpr int kDotFrames = 30;

struct Following {
  std::complex<double> prior;  // after ten seconds of keying
  double truePhase = 0;        // the phase of the next mark's sum
};

// Ten seconds of matched sums of a tone `offsetHz` off the mixer, keyed in dots and dashes,
// each sum with noise of a fifth of the mark's power; a keyed oscillator starts every mark at
// a random phase.
Following FollowTenSeconds(double offsetHz, bool keyedOscillator) {
  CarrierPhase carrier(kFramesPerSecond, 60);
  carrier.setSumLength(24);
  std::mt19937 engine(5);
  std::normal_distribution<double> noise(0, std::sqrt(0.2 / 2));
  std::uniform_real_distribution<double> anyPhase(-std::numbers::pi, std::numbers::pi);
  const double radPerFrame = 2 * std::numbers::pi * offsetHz / kFramesPerSecond;
  double start = 0.7;
  int frame = 0;
  const auto phaseAt = [&](int f) { return start + radPerFrame * f; };
  while (frame < 10 * kFramesPerSecond) {
    for (const int units : {1, 3, 3, 1}) {
      if (keyedOscillator) start = anyPhase(engine) - radPerFrame * frame;
      for (int i = 0; i < units * kDotFrames; ++i, ++frame) {
        const std::complex<double> sum =
            std::polar(1.0, phaseAt(frame)) + std::complex<double>(noise(engine), noise(engine));
        carrier.follow(sum, 0.95, 1.0, 0.2);
      }
      for (int i = 0; i < kDotFrames; ++i, ++frame) {
        carrier.follow({noise(engine), noise(engine)}, 0.05, 1.0, 0.2);
      }
    }
  }
  return {carrier.prior(), phaseAt(frame)};
}

TEST(CarrierPhase, KnowsNothingBeforeAnyMark) {
  const CarrierPhase carrier(kFramesPerSecond, 60);
  EXPECT_EQ(std::abs(carrier.prior()), 0.0);
}

TEST(CarrierPhase, StaysFiniteWhenASureMarkSumsToNothing) {
  // Digital silence taken for a mark, as a caller's levels might at the very start.
  CarrierPhase carrier(kFramesPerSecond, 60);
  for (int i = 0; i < 100; ++i) carrier.follow({}, 1.0, 1.0, 0.2);
  EXPECT_TRUE(std::isfinite(std::abs(carrier.prior())));
  EXPECT_TRUE(std::isfinite(std::arg(carrier.prior())));
}

TEST(CarrierPhase, FollowsTheToneOfAFreeRunningOscillatorFromMarkToMark) {
  // Offsets within the loop's reach; the frequency tracking brings a tone that far.
  for (const double offsetHz : {0.0, 1.5, -2.5}) {
    const Following f = FollowTenSeconds(offsetHz, false);
    EXPECT_GT(std::abs(f.prior), 10) << offsetHz << " Hz off";
    EXPECT_NEAR(std::remainder(std::arg(f.prior) - f.truePhase, 2 * std::numbers::pi), 0, 0.3)
        << offsetHz << " Hz off";
  }
}

TEST(CarrierPhase, ClaimsNoPhaseWhenEveryMarkStartsAtANewOne) {
  EXPECT_LT(std::abs(FollowTenSeconds(1.5, true).prior), 1.5);
}

}  // namespace
}  // namespace sv::robust
