#include "robust_cw/power_detector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

#include "cwgen/gaussian_source.h"

namespace sv::robust {
namespace {

constexpr double kFramesPerSecond = 500;
constexpr int kPieceFrames = 6;

// A mark of amplitude 1 whose tone starts `startHz` above the mixer and settles with the time
// constant `tauSeconds`, as a transmitter's chirp does: the power detector's statistic and the
// coherent sum's power over the first `sumFrames` frames of the mark.
std::pair<double, double> FirstSumOfAChirpedMark(double startHz, double tauSeconds,
                                                 int sumFrames) {
  PowerDetector detector(kFramesPerSecond, 60, kPieceFrames);
  detector.setSumLength(sumFrames);
  std::complex<double> coherent{};
  double power = 0;
  for (int f = 0; f < sumFrames; ++f) {
    const double t = f / kFramesPerSecond;
    const double phase = 2 * std::numbers::pi * startHz * tauSeconds * -std::expm1(-t / tauSeconds);
    const std::complex<double> z = std::polar(1.0, phase);
    coherent += z;
    power = detector.push({static_cast<float>(z.real()), static_cast<float>(z.imag())});
  }
  return {power, std::norm(coherent / static_cast<double>(sumFrames))};
}

TEST(PowerDetector, KeepsThePowerOfAChirpedMarkThatTheCoherentSumLoses) {
  struct Case {
    double startHz, tauSeconds;
    int sumFrames;
    double leastPower, mostCoherent;
  };
  // A dot at 25 WPM (a sum of 19 frames) and at 12 WPM (40), chirps of 50 and 80 Hz.
  // The coherent sum keeps a few per cent of the power, the short sums five to twenty times
  // as much.
  for (const Case c : {Case{80, 0.030, 19, 0.33, 0.05}, Case{50, 0.030, 19, 0.6, 0.1},
                       Case{80, 0.030, 40, 0.6, 0.1}, Case{80, 0.010, 19, 0.75, 0.3}}) {
    const auto [power, coherent] = FirstSumOfAChirpedMark(c.startHz, c.tauSeconds, c.sumFrames);
    EXPECT_GE(power, c.leastPower) << c.startHz << " Hz, " << c.sumFrames << " frames";
    EXPECT_LE(coherent, c.mostCoherent) << c.startHz << " Hz, " << c.sumFrames << " frames";
  }
  // A steady tone: both hold its whole power.
  const auto [power, coherent] = FirstSumOfAChirpedMark(0, 0.030, 19);
  EXPECT_NEAR(power, 1.0, 1e-6);
  EXPECT_NEAR(coherent, 1.0, 1e-6);
}

TEST(PowerDetector, HoldsTheNoiseOfOneShortSumAndItsDegreesOfFreedom) {
  // White noise of unit power per frame: a short sum of six frames, as the power of one
  // frame, holds a sixth of it, and over a longer matched length the average varies less.
  for (const int sum : {6, 12, 30}) {
    PowerDetector detector(kFramesPerSecond, 60, kPieceFrames);
    detector.setSumLength(sum);
    cwgen::GaussianSource gauss(3);
    double mean = 0, square = 0;
    constexpr int kFrames = 200000;
    for (int f = 0; f < kFrames; ++f) {
      const std::complex<float> z(static_cast<float>(gauss.Next() / std::numbers::sqrt2),
                                  static_cast<float>(gauss.Next() / std::numbers::sqrt2));
      const double p = detector.push(z);
      mean += p / kFrames;
      square += p * p / kFrames;
    }
    EXPECT_NEAR(mean, 1.0 / kPieceFrames, 0.01 / kPieceFrames) << sum;
    // A gamma variable's degrees of freedom: its mean squared over its variance.
    const double dof = mean * mean / (square - mean * mean);
    EXPECT_NEAR(dof, detector.degreesOfFreedom(), 0.25 * detector.degreesOfFreedom()) << sum;
  }
}

}  // namespace
}  // namespace sv::robust
