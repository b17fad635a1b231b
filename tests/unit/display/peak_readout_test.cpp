#include "display/peak_readout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "audio/fft.h"

namespace sv {
namespace {

// Trace1 of one block of a full-scale sine of `hz`, as the analyzer computes it: the transform
// of the 16-bit samples and 20 log10(|X| + 1e-7).
SpectrumState ToneSpectrum(double hz, int n = 4096, int rate = 48000) {
  SpectrumState s;
  s.FftSize = n;
  s.SampleRate = rate;
  std::vector<double> re(n), im(n);
  for (int i = 0; i < n; ++i)
    re[i] = std::lround(16000 * std::sin(2 * std::numbers::pi * hz * i / rate));
  ComputeFFT(static_cast<int16_t>(n), re.data(), im.data());
  for (int k = 0; k <= n / 2; ++k) s.Trace1[k] = 20 * std::log10(std::hypot(re[k], im[k]) + 1e-7);
  return s;
}

TEST(PeakReadout, FindsATonesFrequencyWithinAQuarterBin) {
  const double bin = 48000.0 / 4096;  // 11.72 Hz
  // On a bin centre, a quarter and halfway between two bins, and near the top of the range.
  for (const double hz : {100 * bin, 1000.0, (85 + 0.25) * bin, (85 + 0.5) * bin, 19999.0}) {
    const auto peak = FindPeak(ToneSpectrum(hz), 0, 24000);
    ASSERT_TRUE(peak.has_value()) << hz;
    EXPECT_NEAR(peak->frequencyHz, hz, bin / 4) << hz;
  }
}

TEST(PeakReadout, RefinedLevelComesCloserToTheTonesLevel) {
  const double bin = 48000.0 / 4096;
  const SpectrumState s = ToneSpectrum(85.5 * bin);
  const auto peak = FindPeak(s, 0, 24000);
  ASSERT_TRUE(peak.has_value());
  EXPECT_GT(peak->levelDb, s.Trace1[85]);  // the vertex lies above the two equal bins
}

TEST(PeakReadout, LooksOnlyInsideTheDisplayedRange) {
  SpectrumState s = ToneSpectrum(3000);
  s.Trace1[50] = s.Trace1[256] + 10;  // a stronger line at 586 Hz, below the range
  const auto peak = FindPeak(s, 1000, 5000);
  ASSERT_TRUE(peak.has_value());
  EXPECT_NEAR(peak->frequencyHz, 3000, 3);
}

TEST(PeakReadout, EdgesFlatTopsAndEmptyRanges) {
  SpectrumState s;
  s.FftSize = 64;
  s.SampleRate = 6400;  // 100 Hz per bin, bins 0 .. 32
  for (int k = 0; k <= 32; ++k) s.Trace1[k] = -100;
  s.Trace1[10] = -20;
  s.Trace1[11] = -30;
  // The highest bin at the edge of the range is reported as it stands.
  EXPECT_DOUBLE_EQ(FindPeak(s, 1000, 2000)->frequencyHz, 1000);
  EXPECT_DOUBLE_EQ(FindPeak(s, 0, 1000)->frequencyHz, 1000);
  // Inside the range it moves towards the stronger neighbour.
  EXPECT_GT(FindPeak(s, 0, 3200)->frequencyHz, 1000);
  // No signal: a flat trace reads its first bin, unrefined.
  for (int k = 0; k <= 32; ++k) s.Trace1[k] = -140;
  const auto flat = FindPeak(s, 500, 3200);
  ASSERT_TRUE(flat.has_value());
  EXPECT_DOUBLE_EQ(flat->frequencyHz, 500);
  EXPECT_DOUBLE_EQ(flat->levelDb, -140);
  // A range between two bins, or above the spectrum, holds no bin.
  EXPECT_FALSE(FindPeak(s, 1010, 1090).has_value());
  EXPECT_FALSE(FindPeak(s, 5000, 9000).has_value());
  // No trace yet.
  EXPECT_FALSE(FindPeak(SpectrumState{}, 0, 3000).has_value());
  // Non-finite levels are passed over.
  s.Trace1[7] = std::numeric_limits<double>::quiet_NaN();
  s.Trace1[8] = std::numeric_limits<double>::infinity();
  s.Trace1[9] = -10;
  EXPECT_DOUBLE_EQ(FindPeak(s, 0, 3200)->frequencyHz, 900);
}

TEST(PeakReadout, TextHasOneDecimalAndAPoint) {
  EXPECT_EQ(PeakText({1000.24, -6.06}), "1000.2 Hz  -6.1 dB");
  EXPECT_EQ(PeakText({85.5, 0}), "85.5 Hz  0.0 dB");
}

}  // namespace
}  // namespace sv
