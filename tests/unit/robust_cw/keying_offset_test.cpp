#include "robust_cw/keying_offset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

#include "cwgen/gaussian_source.h"

namespace sv::robust {
namespace {

constexpr double kFramesPerSecond = 500;

// A second of noise, then a tone `offsetHz` off the tuning keyed on and off every 40 frames
// (a dot at 30 WPM), `amplitude` over noise of unit power per frame.
FrameHistory Keyed(double offsetHz, double amplitude, int keyedFrames) {
  FrameHistory frames(2000, 4);
  frames.start(0, 0);
  cwgen::GaussianSource gauss(7);
  for (int f = 0; f < 500 + keyedFrames; ++f) {
    std::complex<double> z(gauss.Next() / std::sqrt(2.0), gauss.Next() / std::sqrt(2.0));
    if (f >= 500 && (f - 500) / 40 % 2 == 0) {
      z += std::polar(amplitude, 2 * std::numbers::pi * offsetHz * f / kFramesPerSecond);
    }
    frames.push(std::complex<float>(z));
  }
  return frames;
}

KeyingOffsetInput Input(int leastFrames = 60) {
  return {.quietFrom = 100, .keyedFrom = 500, .framesPerSecond = kFramesPerSecond,
          .leastFrames = leastFrames};
}

TEST(KeyingOffset, TellsHowFarOffTheTuningATonesMarksKey) {
  for (const double offsetHz : {-45.0, -20.0, -8.0, 0.0, 12.0, 30.0, 55.0}) {
    const FrameHistory frames = Keyed(offsetHz, 6, 300);  // about 15 dB over the noise
    const auto offset = KeyingOffset(frames, Input());
    ASSERT_TRUE(offset.has_value()) << offsetHz;
    EXPECT_NEAR(*offset, offsetHz, 1.5) << offsetHz;
  }
}

TEST(KeyingOffset, TellsNothingFromNoiseOrTooFewMarks) {
  EXPECT_FALSE(KeyingOffset(Keyed(20, 0, 300), Input()).has_value());   // noise alone
  EXPECT_FALSE(KeyingOffset(Keyed(20, 6, 30), Input()).has_value());    // under one mark
  EXPECT_TRUE(KeyingOffset(Keyed(20, 6, 30), Input(20)).has_value());   // enough for less
}

}  // namespace
}  // namespace sv::robust
