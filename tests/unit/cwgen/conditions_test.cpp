// The conditions of the path and the receiver, measured on the generated sound: Watterson
// fading, chirp, the receiver's filter and AGC, and a QSO turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "cwgen/cw_generator.h"
#include "signal_measurements.h"

namespace cwgen {
namespace {

using test::SampleAt;
using test::ToneEnvelope;

double ToDb(double ratio) {
  return 10 * std::log10(ratio);
}

TEST(RayleighPath, FadesWithTheMeanPowerAndTheDopplerSpreadItIsGiven) {
  // A Rayleigh envelope whose Doppler spectrum has the standard deviation s Hz crosses its
  // rms level upwards 2 sqrt(pi) s / e times a second (Rice); its power is exponential, below
  // a tenth of the mean 1 - exp(-0.1) of the time.
  for (const double spreadHz : {0.5, 1.0, 10.0}) {
    const double sigmaHz = spreadHz / 2;
    const double upCrossingsPerSecond = 2 * std::sqrt(std::numbers::pi) * sigmaHz / std::exp(1);
    const double seconds = 500 / upCrossingsPerSecond;
    const int rate = 200;
    const RayleighPath path(seconds, rate, spreadHz, 0.5, 11);
    const auto samples = static_cast<std::size_t>(seconds * rate);
    double sum = 0;
    int deep = 0, upCrossings = 0;
    bool above = false;
    for (std::size_t n = 0; n < samples; ++n) {
      const double power = std::norm(path.At(n));
      sum += power;
      deep += power < 0.05;
      if (!above && power > 0.5) ++upCrossings;
      above = power > 0.5;
    }
    const double n = static_cast<double>(samples);
    EXPECT_NEAR(sum / n, 0.5, 0.05) << spreadHz;
    EXPECT_NEAR(deep / n, 1 - std::exp(-0.1), 0.015) << spreadHz;
    EXPECT_NEAR(upCrossings / seconds, upCrossingsPerSecond, 0.12 * upCrossingsPerSecond)
        << spreadHz;
  }
}

TEST(Generate, TheWattersonChannelKeepsTheMeanKeyDownPower) {
  Options options;
  options.wpm = 1;  // one 3.6 s dash
  options.channel = {10, 0.5};
  double power = 0;
  const int seeds = 12;
  for (int seed = 1; seed <= seeds; ++seed) {
    options.seed = static_cast<std::uint32_t>(seed);
    const auto clip = Generate("T", options);
    power += test::MeanSquare(clip, SampleAt(600, 48000), SampleAt(4000, 48000)) / seeds;
  }
  const double amplitude = 32767 * std::pow(10.0, -6.0 / 20);
  EXPECT_NEAR(ToDb(power / (amplitude * amplitude / 2)), 0, 0.5);
  options.seed = 1;
  EXPECT_NE(Generate("T", options), Generate("T", [] {
              Options o;
              o.wpm = 1;
              return o;
            }()));
}

// Frequency offset from the pitch, averaged between two moments of a clean clip: the phase
// step of the tone mixed to 0 Hz, each end smoothed over one period.
double OffsetHz(const std::vector<std::int16_t>& x, double pitchHz, double fromMs, double toMs) {
  const auto period = static_cast<std::size_t>(std::lround(48000 / pitchHz));
  auto phasor = [&](double ms) {
    std::complex<double> sum = 0;
    const std::size_t centre = SampleAt(ms, 48000);
    for (std::size_t n = centre - period / 2; n < centre + period / 2; ++n) {
      sum += static_cast<double>(x[n]) *
             std::polar(1.0, -2 * std::numbers::pi * pitchHz * static_cast<double>(n) / 48000);
    }
    return sum;
  };
  const double turn = std::arg(phasor(toMs) / phasor(fromMs));
  return turn / (2 * std::numbers::pi) / ((toMs - fromMs) / 1000);
}

TEST(Generate, ChirpsEveryMarkFromItsOffsetDownToThePitch) {
  Options options;
  options.pitchHz = 750;
  options.wpm = 12;  // 100 ms dots
  options.chirpHz = 70;
  options.chirpSettleMs = 21;  // a time constant of 7 ms
  const auto clip = Generate("EE", options);
  // The chirp starts with the key's edge, half the rise time before the plan's mark.
  auto expected = [&](double t1, double t2) {
    const double tau = 7;
    return 70 * tau * (std::exp(-t1 / tau) - std::exp(-t2 / tau)) / (t2 - t1);
  };
  for (const KeyEvent& mark : PlanKeying("EE", options).events) {
    const double edgeMs = mark.startMs - options.riseMs / 2;
    EXPECT_NEAR(OffsetHz(clip, 750, edgeMs + 6, edgeMs + 8), expected(6, 8), 2);
    EXPECT_NEAR(OffsetHz(clip, 750, edgeMs + 10, edgeMs + 14), expected(10, 14), 1);
    EXPECT_NEAR(OffsetHz(clip, 750, edgeMs + 40, edgeMs + 80), 0, 0.2);
  }
}

TEST(Generate, TheReceiverFilterShapesTheNoiseAndStopsWhatLiesOutsideIt) {
  // Noise: the same density in the pass band as without the filter, 30 dB less far outside
  // (the DFT's leakage from the pass band hides more than that close to its edges).
  const struct {
    ReceiverFilter filter;
    double stopLowHz, stopHighHz;
  } noiseCases[] = {{ReceiverFilter::kSsb, 5000, 5500}, {ReceiverFilter::kCw, 1600, 1800}};
  Options options;
  options.levelDbfs = -30;
  options.snrDb = 0;
  options.leadInMs = 2000;
  auto density = [](const std::vector<std::int16_t>& clip, double low, double high) {
    return test::BandPower(clip, 4800, SampleAt(1900, 48000), 4800, 48000, low, high) /
           (high - low);
  };
  const double white = density(Generate("E", options), 650, 750);
  for (const auto& c : noiseCases) {
    options.receiverFilter = c.filter;
    const auto clip = Generate("E", options);
    const double pass = density(clip, 650, 750);
    EXPECT_NEAR(ToDb(pass / white), 0, 1) << c.stopLowHz;
    EXPECT_LT(ToDb(density(clip, c.stopLowHz, c.stopHighHz) / pass), -30) << c.stopLowHz;
  }

  // Tones below the pass band: a 120 Hz pitch through the SSB filter, a station at 200 Hz
  // beside an 800 Hz pitch through the CW filter.
  const struct {
    ReceiverFilter filter;
    double pitchHz, qrmOffsetHz, measuredHz, untilMs;
  } toneCases[] = {{ReceiverFilter::kSsb, 120, 0, 120, 4000},
                   {ReceiverFilter::kCw, 800, -600, 200, 2900}};  // the lead-in: the station alone
  for (const auto& c : toneCases) {
    Options tone;
    tone.pitchHz = c.pitchHz;
    tone.qrmOffsetHz = c.qrmOffsetHz;
    tone.qrmLevelDb = 0;
    tone.leadInMs = 3000;
    auto loudest = [&](const std::vector<std::int16_t>& clip) {
      const auto envelope = ToneEnvelope(clip, 48000, c.measuredHz);
      return *std::max_element(envelope.begin(), envelope.begin() + SampleAt(c.untilMs, 48000));
    };
    const double open = loudest(Generate("TTT", tone));
    tone.receiverFilter = c.filter;
    EXPECT_LT(2 * ToDb(loudest(Generate("TTT", tone)) / open), -40) << c.measuredHz;
  }
}

TEST(Generate, TheAgcRidesTheGainOnAFadeAndLiftsTheNoiseInAPause) {
  Options options;
  options.wpm = 1;  // a 3.6 s dash from 0.5 s on
  options.fadeDepthDb = 20;
  options.fadeRateHz = 0.5;
  options.agc.on = true;
  const auto clip = Generate("T", options);
  const auto envelope = ToneEnvelope(clip, 48000, options.pitchHz);
  const auto [low, high] = std::minmax_element(envelope.begin() + SampleAt(700, 48000),
                                               envelope.begin() + SampleAt(4000, 48000));
  EXPECT_LT(20 * std::log10(*high / *low), 4);

  // After a mark the hang holds the gain; a second later the noise has been brought up.
  Options pause;
  pause.levelDbfs = -30;
  pause.snrDb = 30;
  pause.receiverFilter = ReceiverFilter::kSsb;
  pause.agc.on = true;
  pause.tailMs = 3000;
  const auto quiet = Generate("T", pause);
  const double endMs = PlanKeying("T", pause).events[0].endMs;
  const double held =
      test::MeanSquare(quiet, SampleAt(endMs + 20, 48000), SampleAt(endMs + 80, 48000));
  const double lifted =
      test::MeanSquare(quiet, SampleAt(endMs + 2000, 48000), SampleAt(endMs + 2900, 48000));
  EXPECT_GT(ToDb(lifted / held), 10);
}

TEST(Generate, TheAnswerSoundsAtItsOwnPitchAndLevel) {
  Options options;
  options.pitchHz = 600;  // 80 samples a period
  options.wpm = 5;        // 720 ms dashes
  options.answerText = "T";
  options.answerOffsetHz = 600;  // 40 samples a period, the own tone's window nulls it
  options.answerLevelDb = -6;
  const KeyingPlan plan = PlanKeying("T", options);
  ASSERT_EQ(plan.answer.size(), 1u);
  const auto clip = Generate("T", options);
  ASSERT_EQ(clip.size(), SampleAt(plan.lengthMs, 48000));
  const double amplitude = 32767 * std::pow(10.0, -6.0 / 20);
  const auto own = ToneEnvelope(clip, 48000, 600);
  const auto answer = ToneEnvelope(clip, 48000, 1200);
  const double middleMs = (plan.answer[0].startMs + plan.answer[0].endMs) / 2;
  EXPECT_NEAR(2 * ToDb(answer[SampleAt(middleMs, 48000)] / amplitude), -6, 0.2);
  EXPECT_LT(own[SampleAt(middleMs, 48000)], 0.05 * amplitude);
}

}  // namespace
}  // namespace cwgen
