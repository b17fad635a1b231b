#include "robust_cw/carrier_phase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "cwgen/gaussian_source.h"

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
  cwgen::GaussianSource gauss(5);
  const auto noise = [&gauss] { return std::sqrt(0.2 / 2) * gauss.Next(); };
  // The angle of a circular Gaussian pair is uniform.
  const auto anyPhase = [&gauss] { return std::arg(std::complex(gauss.Next(), gauss.Next())); };
  const double radPerFrame = 2 * std::numbers::pi * offsetHz / kFramesPerSecond;
  double start = 0.7;
  int frame = 0;
  const auto phaseAt = [&](int f) { return start + radPerFrame * f; };
  while (frame < 10 * kFramesPerSecond) {
    for (const int units : {1, 3, 3, 1}) {
      if (keyedOscillator) start = anyPhase() - radPerFrame * frame;
      for (int i = 0; i < units * kDotFrames; ++i, ++frame) {
        const std::complex<double> sum =
            std::polar(1.0, phaseAt(frame)) + std::complex<double>(noise(), noise());
        carrier.follow(sum, 0.95, 1.0, 0.2);
      }
      for (int i = 0; i < kDotFrames; ++i, ++frame) {
        carrier.follow({noise(), noise()}, 0.05, 1.0, 0.2);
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

TEST(CarrierPhase, FollowsThePhaseBackToTheFirstMark) {
  // Ten seconds of dots and dashes followed forwards, then back over the same sums: turned
  // around once more, the loop must stand where the first sum's phase is, as sure of it as of
  // the last, and know the frequency.
  struct Frame {
    std::complex<double> sum;
    double markProbability;
  };
  for (const double offsetHz : {0.0, 1.5, -2.5}) {
    cwgen::GaussianSource gauss(9);
    const auto noise = [&gauss] { return std::sqrt(0.2 / 2) * gauss.Next(); };
    const double radPerFrame = 2 * std::numbers::pi * offsetHz / kFramesPerSecond;
    std::vector<Frame> frames;
    while (frames.size() < 10 * kFramesPerSecond) {
      for (const int units : {1, 3, 3, 1}) {
        for (int i = 0; i < units * kDotFrames; ++i) {
          const double phase = 0.7 + radPerFrame * static_cast<double>(frames.size());
          frames.push_back({std::polar(1.0, phase) + std::complex(noise(), noise()), 0.95});
        }
        for (int i = 0; i < kDotFrames; ++i) frames.push_back({{noise(), noise()}, 0.05});
      }
    }
    CarrierPhase carrier(kFramesPerSecond, 60);
    carrier.setSumLength(24);
    for (const Frame& f : frames) carrier.follow(f.sum, f.markProbability, 1.0, 0.2);
    carrier.reverse();
    for (auto f = frames.rbegin(); f != frames.rend(); ++f) {
      carrier.follow(f->sum, f->markProbability, 1.0, 0.2);
    }
    carrier.reverse();
    EXPECT_GT(std::abs(carrier.prior()), 10) << offsetHz << " Hz off";
    EXPECT_NEAR(std::remainder(std::arg(carrier.prior()) - 0.7, 2 * std::numbers::pi), 0, 0.3)
        << offsetHz << " Hz off";
    EXPECT_NEAR(carrier.offsetHz(), offsetHz, 0.2);
  }
}

TEST(CarrierPhase, ClaimsNoPhaseWhenEveryMarkStartsAtANewOne) {
  EXPECT_LT(std::abs(FollowTenSeconds(1.5, true).prior), 1.5);
}

}  // namespace
}  // namespace sv::robust
