#include "robust_cw/keying_offset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <optional>

#include "cwgen/gaussian_source.h"

namespace sv::robust {
namespace {

constexpr double kFramesPerSecond = 500;

// Frame f of noise, and from frame keyedFrom on a tone `offsetHz` off the tuning keyed on and
// off every 40 frames (a dot at 30 WPM), `amplitude` over noise of unit power per frame.
std::complex<float> KeyedFrame(int f, int keyedFrom, double offsetHz, double amplitude,
                               cwgen::GaussianSource& gauss) {
  std::complex<double> z(gauss.Next() / std::sqrt(2.0), gauss.Next() / std::sqrt(2.0));
  if (f >= keyedFrom && (f - keyedFrom) / 40 % 2 == 0) {
    z += std::polar(amplitude, 2 * std::numbers::pi * offsetHz * f / kFramesPerSecond);
  }
  return std::complex<float>(z);
}

FrameHistory Keyed(double offsetHz, double amplitude, int keyedFrames) {
  FrameHistory frames(2000, 4);
  frames.start(0, 0);
  cwgen::GaussianSource gauss(7);
  for (int f = 0; f < 500 + keyedFrames; ++f)
    frames.push(KeyedFrame(f, 500, offsetHz, amplitude, gauss));
  return frames;
}

KeyingOffsetInput Input(int leastFrames = 60) {
  return {.quietFrom = 100, .keyedFrom = 500, .framesPerSecond = kFramesPerSecond,
          .leastFrames = leastFrames};
}

TEST(KeyingOffset, TellsHowFarOffTheTuningATonesMarksKey) {
  for (const double offsetHz : {-45.0, -20.0, -8.0, 0.0, 12.0, 30.0, 55.0}) {
    const FrameHistory frames = Keyed(offsetHz, 6, 300);  // about 15 dB over the noise
    const auto offset = KeyingOffset().estimate(frames, Input());
    ASSERT_TRUE(offset.has_value()) << offsetHz;
    EXPECT_NEAR(*offset, offsetHz, 1.5) << offsetHz;
  }
}

TEST(KeyingOffset, TellsNothingFromNoiseOrTooFewMarks) {
  EXPECT_FALSE(KeyingOffset().estimate(Keyed(20, 0, 300), Input()).has_value());   // noise alone
  EXPECT_FALSE(KeyingOffset().estimate(Keyed(20, 6, 30), Input()).has_value());    // under one mark
  EXPECT_TRUE(KeyingOffset().estimate(Keyed(20, 6, 30), Input(20)).has_value());   // enough for less
}

// Asked again as the frames come in, it answers as a fresh estimate does, to the bit: when only
// frames were added, when the history started anew with other frames under the same numbers,
// and when the pause it looks at is another.
TEST(KeyingOffset, AskedAgainItAnswersAsAFreshEstimate) {
  FrameHistory frames(2000, 4);
  KeyingOffset kept;
  cwgen::GaussianSource gauss(9);
  const struct {
    const char* what;
    bool restart;
    int quietFrom, keyedFrom;
    double offsetHz;
  } stages[] = {{"frames added", true, 100, 500, 25},
                {"the history started anew", true, 100, 500, -40},
                {"another pause", false, 900, 1300, -40}};
  int f = 0;
  for (const auto& stage : stages) {
    if (stage.restart) {
      frames.start(0, 0);
      f = 0;
    }
    KeyingOffsetInput in = Input(20);
    in.quietFrom = stage.quietFrom;
    in.keyedFrom = stage.keyedFrom;
    int answered = 0;
    for (const int last = f + 800; f < last; ++f) {
      frames.push(KeyedFrame(f, stage.keyedFrom, stage.offsetHz, 6, gauss));
      const std::optional<double> fresh = KeyingOffset().estimate(frames, in);
      ASSERT_EQ(kept.estimate(frames, in), fresh) << stage.what << ", frame " << f;
      answered += fresh.has_value();
    }
    EXPECT_GT(answered, 0) << stage.what;
  }
}

}  // namespace
}  // namespace sv::robust
