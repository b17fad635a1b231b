// Steps in the input's level: the receiver's audio comes back after a quiet spell or digital
// silence, or its volume is turned up. Noise that steps up must not be read as marks, and a
// signal whose level steps must be copied on.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "clip_rig.h"

namespace sv::robust {
namespace {

using test::Clip;
using test::Decode;
using test::DecodeText;
using test::Recorder;

constexpr int kRate = 48000;

cwgen::Options Tone(double snrDb) {
  cwgen::Options o;
  o.wpm = 22;
  o.pitchHz = 650;
  o.sampleRate = kRate;
  o.levelDbfs = -30;
  o.snrDb = snrDb;
  o.seed = 5;
  return o;
}

// 25 s of white noise, at the end a weak E too short to be copied alone.
std::vector<float> NoiseAlone() {
  cwgen::Options o = Tone(3);
  o.leadInMs = 25000;
  o.tailMs = 100;
  return Clip("E", o);
}

// `seconds` of white noise spread evenly up to `peak` either side of zero (0: digital
// silence), then `after`.
std::vector<float> After(double seconds, double peak, const std::vector<float>& after) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> uniform(-peak, peak);
  std::vector<float> out(static_cast<std::size_t>(seconds * kRate));
  for (float& x : out) x = static_cast<float>(uniform(random));
  out.insert(out.end(), after.begin(), after.end());
  return out;
}

TEST(LevelStep, NoiseThatStepsUpStaysNoise) {
  const std::vector<float> noise = NoiseAlone();
  const struct {
    const char* what;
    std::vector<float> samples;
  } cases[] = {
      {"noise alone", noise},
      {"quiet noise, then noise 36 dB louder", After(4, 0.003, noise)},
      {"digital silence, then noise", After(2, 0, noise)},
      // The headless decoder hears a second of silence before the recording plays.
      {"a second of digital silence, then noise", After(1, 0, noise)},
      {"silence, quiet noise, then noise 36 dB louder", After(1, 0, After(4, 0.003, noise))},
  };
  for (const auto& c : cases) {
    Recorder recorder;
    Decode(*test::Make(kRate, recorder), c.samples, kRate);
    // While the noise learnt before the step stood, the step gave some 170 characters of
    // garbage, and the frames that the quiet gaps had learnt outweighed the louder ones for
    // seconds; at most the E sent comes out now.
    EXPECT_LE(recorder.characters.size(), 1u) << c.what << ": " << recorder.text;
  }
}

TEST(LevelStep, AWeakCallBetweenSilenceAndNoiseComesOutAlone) {
  const std::string call = "CQ CQ DE DL1ABC DL1ABC K";
  cwgen::Options o = Tone(3);
  o.seed = 7;
  o.leadInMs = 1500;
  o.tailMs = 20000;  // the noise goes on after the call
  const std::vector<float> samples = Clip(call, o);
  for (const double silence : {0.0, 1.0, 2.0}) {
    EXPECT_EQ(DecodeText(After(silence, 0, samples), kRate), call + " ")
        << silence << " s of digital silence first";
  }
}

TEST(LevelStep, AWeakCallFollowedByLouderNoiseLeavesNoTrail) {
  // The receiver's audio turned up after the call: its noise read as marks against the noise
  // learnt in the call's gaps gave ten to twenty characters of garbage, for seconds.
  const std::string call = "CQ DE K1ABC K";
  cwgen::Options o = Tone(3);
  o.seed = 8;
  o.leadInMs = 1500;
  o.tailMs = 0;
  const std::vector<float> signal = Clip(call, o);
  double noisePower = 0;
  for (std::size_t i = 0; i < kRate; ++i) noisePower += signal[i] * signal[i] / kRate;
  for (const double stepDb : {10.0, 20.0, 30.0}) {
    std::mt19937 random(12);
    std::normal_distribution<double> gauss(0, std::sqrt(noisePower) * std::pow(10, stepDb / 20));
    std::vector<float> samples = signal;
    for (int i = 0; i < 8 * kRate; ++i) samples.push_back(static_cast<float>(gauss(random)));
    // Before the step is told (two thirds of a second) a character or two may come out of it,
    // or the last one run into it.
    Recorder recorder;
    Decode(*test::Make(kRate, recorder), samples, kRate);
    EXPECT_EQ(recorder.text.substr(0, 11), "CQ DE K1ABC") << stepDb << " dB: " << recorder.text;
    EXPECT_LE(recorder.characters.size(), 10u + 2u) << stepDb << " dB: " << recorder.text;
  }
}

TEST(LevelStep, CopiesFromTheFirstCharacterAfterDigitalSilence) {
  // An input that plays silence before the recording (the headless run's first second) or a
  // recording with a silent lead-in: read along on a lock, the silence taught the levels a noise
  // of nothing, and the noise after it read as marks ("NCQ<AR>QDE..." after 1.05 to 2.5 s of
  // it); the step from nothing to the noise lifted every bin's spread, and a clean signal after
  // 0.1 s of it printed nothing.
  const std::string text = "CQ CQ DE VE7CC VE7CC K";
  cwgen::Options clean = Tone(3);
  clean.snrDb = std::numeric_limits<double>::infinity();
  clean.wpm = 40;
  clean.levelDbfs = -6;
  const struct {
    const char* what;
    cwgen::Options options;
    int leadInMs;
    double silentSeconds;
  } cases[] = {{"+10 dB", Tone(10), 500, 1.05}, {"+10 dB", Tone(10), 500, 1.3},
               {"+10 dB", Tone(10), 500, 1.9},  {"+10 dB", Tone(10), 500, 2.5},
               {"clean", clean, 100, 0},        {"clean", clean, 20, 1.5}};
  for (auto c : cases) {
    c.options.leadInMs = c.leadInMs;
    c.options.seed = 4;
    EXPECT_EQ(DecodeText(After(c.silentSeconds, 0, Clip(text, c.options)), kRate), text + " ")
        << c.what << ", " << c.silentSeconds << " s of silence, then " << c.leadInMs
        << " ms of lead-in";
  }
}

TEST(LevelStep, CopiesOnWhenTheVolumeIsTurnedUp) {
  const std::string text = "CQ CQ DE DL1ABC DL1ABC K THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG";
  for (const double snrDb : {10.0, 3.0}) {
    std::vector<float> samples = Clip(text, Tone(snrDb));
    // Signal and noise 10 dB louder from the middle of a word on.
    const double gain = std::sqrt(10.0);
    for (std::size_t i = samples.size() / 2; i < samples.size(); ++i) {
      samples[i] = static_cast<float>(samples[i] * gain);
    }
    EXPECT_EQ(DecodeText(samples, kRate), text + " ") << snrDb << " dB";
  }
}

}  // namespace
}  // namespace sv::robust
