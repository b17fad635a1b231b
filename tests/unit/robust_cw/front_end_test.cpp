/*
 * Runs generated signals through the front end, which converts audio from an input rate to a
 * working rate, and measures what comes out. Most tests build a front end with Make, send a whole
 * signal through Convert and then look at the level at one frequency, the position of a peak or
 * the difference from a reference run. Several send more than one signal through the same front
 * end, so they also rely on flush leaving nothing of the last signal behind.
 */
#include "robust_cw/front_end.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace sv::robust {
namespace {

std::vector<float> Tone(double hz, double amplitude, int rate, std::size_t count) {
  std::vector<float> x(count);
  for (std::size_t n = 0; n < count; ++n)
    x[n] = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * hz * n / rate));
  return x;
}

// All of `in` through the front end in blocks of `block`, then what it still holds.
std::vector<float> Convert(FrontEnd& frontEnd, const std::vector<float>& in,
                           std::size_t block = 480) {
  // The buffer is sized once for a full block and serves the shorter last block and the flush as
  // well, so what flush returns must fit in it too.
  std::vector<float> out, buffer(frontEnd.outputCapacity(block));
  for (std::size_t i = 0; i < in.size(); i += block) {
    const std::size_t n = std::min(block, in.size() - i);
    const std::size_t made = frontEnd.process({in.data() + i, n}, buffer);
    out.insert(out.end(), buffer.begin(), buffer.begin() + made);
  }
  // Without the flush, the samples still held inside would be missing and the output sizes checked
  // below would fall short.
  const std::size_t made = frontEnd.flush(buffer);
  out.insert(out.end(), buffer.begin(), buffer.begin() + made);
  return out;
}

// A failed expectation does not stop the function, and take() still runs, so pass only rates that
// the front end accepts.
FrontEnd Make(int inputRate, int workingRate) {
  Built<FrontEnd> built = FrontEnd::Make(inputRate, workingRate);
  EXPECT_TRUE(built.ok()) << built.error();
  return std::move(built).take();
}

// The amplitude of the part of `x` at `hz`, over its middle (away from the ends' transients).
double LevelAt(const std::vector<float>& x, double hz, int rate) {
  // For one second at 8000 Hz the middle half is 4000 samples, or 0.5 s. A frequency 8 Hz away
  // turns through four whole cycles in that time and cancels out, which the check at hz + 8
  // depends on.
  const std::size_t from = x.size() / 4, to = 3 * x.size() / 4;
  std::complex<double> sum;
  for (std::size_t n = from; n < to; ++n)
    sum += static_cast<double>(x[n]) * std::polar(1.0, -2 * std::numbers::pi * hz * n / rate);
  // A real tone of amplitude A has only A / 2 at the positive frequency, hence the factor of two.
  return 2 * std::abs(sum) / static_cast<double>(to - from);
}

TEST(FrontEnd, RefusesRatesOutsideItsRange) {
  const struct {
    int input, working;
    const char* error;
  } cases[] = {
      {3999, 8000, "sample rate must be between 4000 and 384000 Hz"},
      {384001, 8000, "sample rate must be between 4000 and 384000 Hz"},
      {48000, 3999, "working rate must be between 4000 and 384000 Hz"},
      {8000, 8000, ""},
      {384000, 8000, ""},
      {4000, 12000, ""},
      {8000, 192000, ""},
  };
  // Both limits belong to the range: 4000 and 384000 pass, while 3999 and 384001 do not. An
  // accepted pair reports an empty error.
  for (const auto& c : cases) {
    EXPECT_EQ(FrontEnd::Make(c.input, c.working).error(), c.error) << c.input << " Hz";
  }
  // Both rates are in range here, so it is the third argument that gets refused.
  EXPECT_FALSE(FrontEnd::Make(48000, 8000, 3900).ok());
}

TEST(FrontEnd, KeepsAToneFrequencyAndLevelAtEveryRate) {
  for (const int rate : {8000, 11025, 16000, 22050, 44100, 48000, 96000, 192000}) {
    FrontEnd frontEnd = Make(rate, 8000);
    for (const double hz : {150.0, 700.0, 3000.0}) {
      const std::vector<float> out = Convert(frontEnd, Tone(hz, 0.5, rate, rate));
      // One second in must give exactly one second out, flush included, even where the ratio is
      // not whole, as with 11025 to 8000.
      EXPECT_EQ(out.size(), 8000u) << rate << " Hz";
      EXPECT_NEAR(LevelAt(out, hz, 8000), 0.5, 0.005) << hz << " Hz tone at " << rate << " Hz";
      // A tone a few hertz off would leave almost nothing at the frequency it was sent at.
      EXPECT_LT(LevelAt(out, hz + 8, 8000), 0.01) << hz << " Hz tone at " << rate << " Hz";
    }
  }
}

TEST(FrontEnd, RejectsWhatWouldFoldIntoTheBand) {
  // At 48 kHz to 8 kHz, 6 kHz would land on 2 kHz and 9.5 kHz on 1.5 kHz.
  FrontEnd frontEnd = Make(48000, 8000);
  // The folded frequency is 8000 - 6000 = 2000 Hz, and 1e-4 against an amplitude of 0.5 asks for
  // about 74 dB of rejection.
  EXPECT_LT(LevelAt(Convert(frontEnd, Tone(6000, 0.5, 48000, 48000)), 2000, 8000), 1e-4);
  EXPECT_LT(LevelAt(Convert(frontEnd, Tone(9500, 0.5, 48000, 48000)), 1500, 8000), 1e-4);
}

TEST(FrontEnd, DcPassesAtUnityGain) {
  for (const int rate : {11025, 48000, 192000}) {
    FrontEnd frontEnd = Make(rate, 8000);
    const std::vector<float> out = Convert(frontEnd, std::vector<float>(rate, 0.25f));
    // The middle sample is well clear of the transient at the start, where the filter is still
    // partly filled with silence.
    EXPECT_NEAR(out[out.size() / 2], 0.25, 1e-4) << rate << " Hz";
  }
}

TEST(FrontEnd, AnImpulseComesOutAtTheTimeItStandsForPlusTheDelay) {
  const struct {
    int input, working, impulseAt, expectedAt;
  } cases[] = {{48000, 8000, 24000, 4000},
               {44100, 8000, 44100, 8000},
               {11025, 8000, 22050, 16000},
               {8000, 8000, 1234, 1234},
               {8000, 16000, 4000, 8000}};
  for (const auto& c : cases) {
    FrontEnd frontEnd = Make(c.input, c.working);
    // Three seconds leave room after the latest impulse, at two seconds, for the delayed peak to
    // come out.
    std::vector<float> in(3 * c.input, 0.0f);
    in[c.impulseAt] = 1;
    const std::vector<float> out = Convert(frontEnd, in);
    // Compared by magnitude, so that a negative peak would be found as well.
    const auto peak = std::max_element(out.begin(), out.end(),
                                       [](float a, float b) { return std::abs(a) < std::abs(b); });
    // The delay is given in input samples; scaling by working / input turns it into output
    // samples. From 48000 to 8000, a delay of 60 would count as 10.
    const double delayWorking = frontEnd.delay() * c.working / c.input;
    EXPECT_EQ(peak - out.begin(), c.expectedAt + std::lround(delayWorking))
        << c.input << " -> " << c.working;
  }
}

// The resampler filters in blocks of its own, so a different start rounds a little differently.
TEST(FrontEnd, TheBlockSizeDoesNotChangeTheOutput) {
  const std::vector<float> in = Tone(700, 0.5, 44100, 44100);
  FrontEnd frontEnd = Make(44100, 8000);
  const std::vector<float> whole = Convert(frontEnd, in, in.size());
  // A block of one sample makes no output on most calls, since 44100 calls share about 8000
  // samples; 5000 tries blocks much larger than the default.
  for (const std::size_t block :
       {std::size_t{1}, std::size_t{7}, std::size_t{1024}, std::size_t{5000}}) {
    const std::vector<float> out = Convert(frontEnd, in, block);
    ASSERT_EQ(out.size(), whole.size()) << block;
    for (std::size_t n = 0; n < out.size(); ++n) ASSERT_NEAR(out[n], whole[n], 1e-5) << block;
  }
}

TEST(FrontEnd, ResetForgetsTheSignal) {
  const std::vector<float> in = Tone(700, 0.5, 48000, 4800);
  FrontEnd fresh = Make(48000, 8000);
  const std::vector<float> first = Convert(fresh, in);
  FrontEnd used = Make(48000, 8000);
  // 999 samples are not a multiple of the 48000 / 8000 = 6 input samples per output, and there is
  // no flush, so the reset has to clear a partly finished step as well as the filter's memory.
  const std::vector<float> other = Tone(2345, 0.9, 48000, 999);
  std::vector<float> scratch(used.outputCapacity(other.size()));
  used.process(other, scratch);
  used.reset();
  const std::vector<float> again = Convert(used, in);
  ASSERT_EQ(again.size(), first.size());
  for (std::size_t i = 0; i < first.size(); ++i) ASSERT_NEAR(again[i], first[i], 1e-5) << i;
}

TEST(FrontEnd, TakesADamagedSampleForSilence) {
  // At 8000 Hz the input and working rates are equal, so the replacement must also work where no
  // change of rate is needed.
  for (const int rate : {8000, 48000}) {
    FrontEnd frontEnd = Make(rate, 8000);
    std::vector<float> in = Tone(700, 0.5, rate, rate);
    in[100] = std::numeric_limits<float>::quiet_NaN();
    in[200] = std::numeric_limits<float>::infinity();
    const std::vector<float> out = Convert(frontEnd, in);
    // A sum with one NaN in it is NaN, so a damaged sample let into a filter would spoil each
    // output whose window covers it; the whole output is checked for that reason.
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float x) { return std::isfinite(x); }))
        << rate;
  }
}

}  // namespace
}  // namespace sv::robust
