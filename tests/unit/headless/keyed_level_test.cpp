#include "app/keyed_level.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "clip_files.h"
#include "platform/file_wave_input.h"

namespace sv {
namespace {

class KeyedLevel : public ClipFiles {
 protected:
  // 750 Hz lies on bin 4 of 256 samples at 48000 Hz, where a sine of amplitude a gives
  // |X| = a x 128.
  static constexpr LevelProbe kProbe{256, 48000, 50, 2350};

  // A tone of `amplitude` (1 = full scale) keyed on for `onBlocks` blocks in every `period`,
  // `periods` times; every block is whole.
  std::optional<double> measure(double hz, double amplitude, int onBlocks, int period,
                                int periods) {
    std::vector<int16_t> samples;
    for (int p = 0; p < periods; ++p) {
      for (int b = 0; b < period; ++b) {
        for (int i = 0; i < 256; ++i) {
          const double t = double(samples.size()) / 48000;
          const double v = b < onBlocks ? amplitude * std::sin(2 * std::numbers::pi * hz * t) : 0;
          samples.push_back(static_cast<int16_t>(std::lround(v * 32767)));
        }
      }
    }
    FileWaveInput input(writeWav("tone.wav", samples));
    return KeyDownLevelDb(
        input, [&input] { return input.finished(); }, kProbe);
  }
};

TEST_F(KeyedLevel, IsTheLevelOfKeyDownHoweverLittleOfTheTimeTheKeyIsDown) {
  const double expected = 20 * std::log10(0.25 * 32767 / 32768 * 128);
  // Key down half the time, a tenth, and in 2 % of the blocks.
  for (const int period : {2, 10, 50}) {
    SCOPED_TRACE(period);
    const std::optional<double> level = measure(750, 0.25, 1, period, 40);
    ASSERT_TRUE(level);
    EXPECT_NEAR(*level, expected, 0.1);
  }
}

TEST_F(KeyedLevel, HearsOnlyTheBand) {
  // 3000 Hz is beyond any tone the detector can tune to.
  const std::optional<double> level = measure(3000, 0.5, 1, 2, 20);
  ASSERT_TRUE(level);
  EXPECT_LT(*level, -20);
}

TEST(AutoGain, PutsKeyDownAFixedMarginAboveTheLineWithinTheLimit) {
  const struct {
    double keyDownDb, lineDb;
    std::optional<double> gainDb;
  } cases[] = {
      {30, 14.8, 14.8 + kKeyDownAboveLineDb - 30},
      {-20, 14.8, 34.8 + kKeyDownAboveLineDb},
      {14.8 + kKeyDownAboveLineDb, 14.8, 0},
      {-99, 150, 200},             // as far as the limit goes
      {-140, 14.8, std::nullopt},  // an empty bin: no tone at all
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keyDownDb);
    const std::optional<double> gain = AutoGainDb(c.keyDownDb, c.lineDb, 200);
    ASSERT_EQ(gain.has_value(), c.gainDb.has_value());
    if (gain) {
      EXPECT_NEAR(*gain, *c.gainDb, 1e-9);
    }
  }
}

}  // namespace
}  // namespace sv
