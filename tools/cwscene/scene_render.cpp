/*
 * Renders a scene by planning and keying the stations, scaling them against a fixed noise level,
 * adding carriers and noise, and normalising the sum. Levels before the last step are relative to
 * a noise power of 1 in 500 Hz, so one gain at the end preserves the signal-to-noise ratios.
 * KeyedText settles the text first, and both the plan behind the reported times and the generated
 * audio use that text with the same options.
 */
#include "cwscene/scene_render.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "cwgen/cw_generator.h"
#include "cwgen/gaussian_source.h"

namespace cwscene {
namespace {

// The noise power that falls into 500 Hz; the levels are set against it and the whole
// recording scaled at the end.
constexpr double kNoiseIn500Hz = 1.0;
constexpr double kPeak = 0.5;

// The start time becomes the lead-in, so the station's audio lines up with sample 0 of the mix.
// The level of -6 must match the one in RenderScene's fullScale, or the stations' levels come out
// wrong.
cwgen::Options StationOptions(const Station& s, int rate, unsigned seed) {
  cwgen::Options o;
  o.wpm = s.wpm;
  o.pitchHz = s.pitchHz;
  o.sampleRate = rate;
  o.levelDbfs = -6;
  o.jitter = s.jitter;
  o.fadeDepthDb = s.fadeDepthDb;
  o.fadeRateHz = s.fadeRateHz;
  o.leadInMs = s.startS * 1000;
  o.tailMs = 5;
  o.seed = seed;
  return o;
}

// The station's text as it keys it between its start and end.
std::string KeyedText(const Station& s, const cwgen::Options& o) {
  if (s.endS == 0) return s.text;
  const double room = (s.endS - s.startS) * 1000;
  // room already leaves out the time before the start, so the trial plans replace the long lead-in
  // with 3 ms.
  cwgen::Options timing = o;
  timing.leadInMs = 3;
  timing.tailMs = 3;
  const auto fits = [&](const std::string& t) {
    return cwgen::PlanKeying(t, timing).lengthMs <= room;
  };
  // The first copy is taken without a test; only further copies must fit.
  if (s.repeat) {
    std::string text = s.text;
    while (fits(text + " " + s.text)) text += " " + s.text;
    return text;
  }
  std::string text = s.text;
  // Words are dropped from the end until the rest fits: "CQ DE K1ABC", then "CQ DE", then "CQ". If
  // nothing fits, the empty text makes RenderScene report an error.
  while (!text.empty() && !fits(text)) {
    const auto space = text.find_last_of(' ');
    text = space == std::string::npos ? "" : text.substr(0, space);
  }
  return text;
}

// Fourth-order Butterworth sections (bilinear transform), for the band noise of a receiver's
// 300-2700 Hz filter.
class Biquad {
 public:
  Biquad(bool highPass, double hz, double q, double rate) {
    const double w = 2 * std::numbers::pi * hz / rate, alpha = std::sin(w) / (2 * q);
    const double c = std::cos(w), a0 = 1 + alpha;
    const double b1 = highPass ? -(1 + c) : 1 - c;
    // Dividing by a0 makes the leading feedback coefficient 1, so push needs no division. At zero
    // frequency the high-pass numerator sums to 0 and the low-pass gain to 1.
    b0_ = highPass ? (1 + c) / 2 / a0 : (1 - c) / 2 / a0;
    b1_ = b1 / a0;
    b2_ = b0_;
    a1_ = -2 * c / a0;
    a2_ = (1 - alpha) / a0;
  }
  double push(double x) {
    const double y = b0_ * x + s1_;
    // s1_ takes the previous s2_, so it must be updated before s2_ is overwritten.
    s1_ = b1_ * x - a1_ * y + s2_;
    s2_ = b2_ * x - a2_ * y;
    return y;
  }

 private:
  double b0_, b1_, b2_, a1_, a2_, s1_ = 0, s2_ = 0;
};

void AddNoise(std::vector<double>& mix, const Scene& scene) {
  if (scene.noise == Noise::None) return;
  cwgen::GaussianSource gauss(scene.seed * 2654435761u + 17);
  // White noise spreads evenly up to half the rate, so its total power is that many times 500 Hz.
  // At 12000 Hz the variance is 6000 / 500 = 12 and sigma about 3.46.
  const double sigma = std::sqrt(kNoiseIn500Hz * scene.sampleRate / 2 / 500);
  std::vector<Biquad> band;
  if (scene.noise == Noise::Shaped) {
    // These are the Q values of the two second-order sections that together make a fourth-order
    // Butterworth filter, used for both band edges.
    for (double q : {0.5412, 1.3066}) {
      band.emplace_back(true, 300, q, scene.sampleRate);
      band.emplace_back(false, 2700, q, scene.sampleRate);
    }
  }
  for (double& x : mix) {
    double n = sigma * gauss.Next();
    for (Biquad& b : band) n = b.push(n);
    x += n;
  }
}

}  // namespace

Rendering RenderScene(const Scene& scene) {
  Rendering r;
  double seconds = scene.seconds;
  for (const Station& s : scene.stations) seconds = std::max(seconds, s.endS);
  std::vector<std::vector<std::int16_t>> keyed;
  for (std::size_t i = 0; i < scene.stations.size(); ++i) {
    const Station& s = scene.stations[i];
    // The station's index enters its seed, so stations differ in their jitter: scene seed 1 gives
    // 102, then 203.
    const cwgen::Options o = StationOptions(s, scene.sampleRate, scene.seed + 101 * (i + 1));
    if (const std::string error = cwgen::Validate(o); !error.empty()) {
      r.error = "station " + std::to_string(i + 1) + ": " + error;
      return r;
    }
    SentText sent{s.pitchHz, s.wpm, s.snrDb, 0, 0, s.call, KeyedText(s, o)};
    const cwgen::KeyingPlan plan = cwgen::PlanKeying(sent.text, o);
    if (plan.events.empty()) {
      r.error = "station " + std::to_string(i + 1) + ": its text does not fit before its end";
      return r;
    }
    sent.firstMarkS = plan.events.front().startMs / 1000;
    sent.lastMarkS = plan.events.back().endMs / 1000;
    seconds = std::max(seconds, plan.lengthMs / 1000);
    keyed.push_back(cwgen::Generate(sent.text, o));
    r.sent.push_back(sent);
  }
  if (seconds <= 0) {
    r.error = "the scene is empty: give it seconds or a station";
    return r;
  }
  std::vector<double> mix(static_cast<std::size_t>(seconds * scene.sampleRate), 0.0);
  // The peak of a tone generated at -6 dBFS, about 16423; dividing by it brings the station to
  // unit amplitude.
  const double fullScale = 32767 * std::pow(10.0, -6.0 / 20);
  for (std::size_t i = 0; i < keyed.size(); ++i) {
    // A sine of amplitude A has power A * A / 2, hence the factor 2: at 10 dB the amplitude is
    // sqrt(20), about 4.47, and the power 10.
    const double amplitude = std::sqrt(2 * kNoiseIn500Hz * std::pow(10.0, r.sent[i].snrDb / 10));
    const std::size_t n = std::min(mix.size(), keyed[i].size());
    for (std::size_t k = 0; k < n; ++k) mix[k] += amplitude * keyed[i][k] / fullScale;
  }
  for (const Carrier& c : scene.carriers) {
    const double amplitude = std::sqrt(2 * kNoiseIn500Hz * std::pow(10.0, c.snrDb / 10));
    const double step = 2 * std::numbers::pi * c.pitchHz / scene.sampleRate;
    for (std::size_t k = 0; k < mix.size(); ++k)
      mix[k] += amplitude * std::sin(step * static_cast<double>(k));
  }
  AddNoise(mix, scene);
  double peak = 0;
  for (double x : mix) peak = std::max(peak, std::abs(x));
  // The peak is taken after the noise is in, so the whole sum stays within kPeak. A silent mix
  // gets gain 0 instead of a division by zero.
  const double gain = peak > 0 ? kPeak / peak : 0;
  r.samples.resize(mix.size());
  for (std::size_t k = 0; k < mix.size(); ++k) r.samples[k] = static_cast<float>(gain * mix[k]);
  return r;
}

}  // namespace cwscene
