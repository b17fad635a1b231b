// The look for a steady carrier beside a station, and the notch that takes it out: a carrier is
// found at its frequency and phase, a keyed tone (the station's own or a neighbour's) and an
// alias of a far carrier are not, and the notch leaves a keyed tone while the carrier goes.
#include "skimmer/steady_carrier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "skimmer/carrier_notch.h"

namespace sv::skimmer {
namespace {

constexpr double kRate = 4000;
constexpr double kTwoPi = 2 * std::numbers::pi;

struct Tone {
  double hz, amplitude;
  bool keyed;  // on for 60 ms, off for 60 ms and 180 ms in turn, as dots and dashes' gaps
};

bool KeyDown(double t) {
  const double inCycle = std::fmod(t, 0.48);
  return inCycle < 0.06 || (inCycle >= 0.12 && inCycle < 0.3);
}

std::vector<float> Mix(std::initializer_list<Tone> tones, double seconds) {
  std::vector<float> audio(static_cast<std::size_t>(seconds * kRate));
  unsigned noise = 12345;
  for (std::size_t n = 0; n < audio.size(); ++n) {
    const double t = static_cast<double>(n) / kRate;
    noise = noise * 1103515245u + 12345u;
    double x = 0.01 * (static_cast<double>((noise >> 8) & 0xffff) / 32768.0 - 1);
    for (const Tone& tone : tones)
      if (!tone.keyed || KeyDown(t)) x += tone.amplitude * std::cos(kTwoPi * tone.hz * t + 0.7);
    audio[n] = static_cast<float>(x);
  }
  return audio;
}

TEST(SteadyCarrier, FindsACarrierBesideTheStationAndNothingThatKeys) {
  struct Case {
    const char* what;
    std::vector<float> audio;
    double carrierHz;  // 0: none to find
  };
  const Case cases[] = {
      {"a carrier 30 Hz above", Mix({{1000, 0.1, true}, {1030.3, 0.15, false}}, 3), 1030.3},
      {"a carrier as strong 20 Hz below", Mix({{1000, 0.1, true}, {980, 0.1, false}}, 3), 980},
      {"the station alone", Mix({{1000, 0.1, true}}, 3), 0},
      {"a keyed neighbour 30 Hz above", Mix({{1000, 0.1, true}, {1030, 0.2, true}}, 3), 0},
      {"a carrier on the station", Mix({{1000, 0.1, true}, {1004, 0.2, false}}, 3), 0},
      // A look is the mean of 20 samples: a tone 250 Hz off shows 50 Hz off in it.
      {"a carrier 250 Hz off", Mix({{1000, 0.1, true}, {1250, 0.3, false}}, 3), 0},
      {"too short a past", Mix({{1000, 0.1, true}, {1030, 0.15, false}}, 0.5), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto found = FindSteadyCarrier(c.audio, kRate, 1000, 12, 80);
    if (c.carrierHz == 0) {
      EXPECT_FALSE(found) << *found;
      continue;
    }
    ASSERT_TRUE(found);
    EXPECT_NEAR(*found, c.carrierHz, 0.05);
  }
}

// Where the carrier is known, the notch takes it out from the first sample on, and the keyed
// tone beside it passes: the audio after the notch is the keyed tone alone.
TEST(CarrierNotch, TakesOutTheCarrierAndLeavesTheKeyedToneBesideIt) {
  std::vector<float> audio = Mix({{1000, 0.1, true}, {1030.3, 0.3, false}}, 4);
  const std::vector<float> keyed = Mix({{1000, 0.1, true}}, 4);
  const auto carrier = FindSteadyCarrier({audio.data(), 12000}, kRate, 1000, 12, 80);
  ASSERT_TRUE(carrier);
  CarrierNotch notch(kRate);
  notch.start(*carrier, LinePhasor({audio.data(), 12000}, kRate, *carrier));
  EXPECT_NEAR(notch.amplitude(), 0.3, 0.01);
  notch.process(audio);
  // The difference from the keyed tone alone, in each quarter second, against its level.
  for (std::size_t part = 0; part < 16; ++part) {
    double left = 0, tone = 0;
    for (std::size_t n = part * 1000; n < (part + 1) * 1000; ++n) {
      left += (audio[n] - keyed[n]) * (audio[n] - keyed[n]);
      tone += keyed[n] * keyed[n];
    }
    EXPECT_LT(left, 0.01 * tone) << "quarter second " << part;
  }
  EXPECT_NEAR(notch.hz(), 1030.3, 0.02);
}

}  // namespace
}  // namespace sv::skimmer
