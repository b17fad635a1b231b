// The filter bank's audio must be the station's tone as one continuous wave at the decoder's
// pitch (a sign or phase slip between hops breaks the carrier's phase the decoder follows), at
// its level, and what lies beyond the channel must not come through.
#include "skimmer/station_tuner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace sv::skimmer {
namespace {

struct Heard {
  std::vector<float> audio;
  int rate = 0;
};

Heard Tune(int workingRate, double toneHz, double tuneHz, double seconds) {
  BandChannelizer band(workingRate, 1);
  StationTuner tuner(band);
  tuner.tune(tuneHz);
  std::vector<float> working(static_cast<std::size_t>(seconds * workingRate));
  for (std::size_t n = 0; n < working.size(); ++n)
    working[n] = static_cast<float>(
        0.5 * std::cos(2 * std::numbers::pi * toneHz * static_cast<double>(n) / workingRate));
  Heard heard{{}, tuner.audioRate()};
  std::span<const float> rest(working);
  while (!rest.empty()) {
    rest = rest.subspan(band.process(rest));
    if (!band.newHop()) continue;
    const auto audio = tuner.process(band.hops() - 1);
    heard.audio.insert(heard.audio.end(), audio.begin(), audio.end());
  }
  return heard;
}

// The tone's phasor at the audio pitch it should have, sample by sample, after the filter has
// filled: its angle must hold (a pitch a few hertz off turns it, a slip between hops steps it),
// and so must its length.
TEST(StationTuner, ATuneComesOutAsOneContinuousToneAtTheDecodersPitch) {
  struct Case {
    int workingRate;
    double toneHz, tuneHz;
  };
  for (const Case c : {Case{12000, 1510, 1510}, Case{12000, 733, 735}, Case{48000, 17003, 17000},
                       Case{8000, 805, 800}}) {
    SCOPED_TRACE(c.workingRate);
    SCOPED_TRACE(c.toneHz);
    const double heardHz = StationTuner::kAudioHz + (c.toneHz - c.tuneHz);
    const Heard heard = Tune(c.workingRate, c.toneHz, c.tuneHz, 2);
    double worstLevel = 0, worstTurn = 0;
    std::complex<double> first = 0;
    // A quadrature pair from the audio: the sample against the one a quarter period on.
    const double quarter = heard.rate / heardHz / 4;
    const auto q = static_cast<std::size_t>(std::lround(quarter));
    for (std::size_t n = heard.audio.size() / 2; n + q < heard.audio.size(); ++n) {
      const double t = static_cast<double>(n) / heard.rate;
      const std::complex<double> z =
          std::complex<double>(heard.audio[n], -heard.audio[n + q]) *
          std::polar(1.0, -2 * std::numbers::pi * heardHz * t);
      worstLevel = std::max(worstLevel, std::abs(std::abs(z) - 0.25));
      if (first == 0.0) first = z;
      worstTurn = std::max(worstTurn, std::abs(std::arg(z / first)));
    }
    EXPECT_LT(worstLevel, 0.02);
    EXPECT_LT(worstTurn, 0.1);
  }
}

TEST(StationTuner, PassesNothingOfAToneBeyondTheChannel) {
  const Heard heard = Tune(12000, 2500, 1500, 2);
  double power = 0;
  for (std::size_t n = heard.audio.size() / 2; n < heard.audio.size(); ++n)
    power += heard.audio[n] * heard.audio[n];
  power /= static_cast<double>(heard.audio.size() / 2);
  EXPECT_LT(10 * std::log10(power / (0.25 * 0.25 / 2)), -60);
}

}  // namespace
}  // namespace sv::skimmer
