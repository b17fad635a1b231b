#include "robust_cw/reading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <string>
#include <vector>

#include "cwgen/gaussian_source.h"

namespace sv::robust {
namespace {

constexpr double kFramesPerSecond = 500;
constexpr int kDotFrames = 30;  // 20 WPM

// Key state per frame for Morse written with '.', '-', ' ' (between characters) and '/'
// (between words), repeated `times`.
std::vector<bool> Keying(const std::string& code, int times) {
  std::vector<bool> key(static_cast<std::size_t>(kFramesPerSecond), false);  // a second of noise
  const auto add = [&key](bool down, int units) {
    key.insert(key.end(), units * kDotFrames, down);
  };
  for (int t = 0; t < times; ++t) {
    for (const char c : code) {
      if (c == '.' || c == '-') {
        add(true, c == '.' ? 1 : 3);
        add(false, 1);
      } else {
        add(false, c == ' ' ? 2 : 6);
      }
    }
  }
  return key;
}

// Complex noise of the given power per frame.
class Noise {
 public:
  explicit Noise(double power) : sigma_(std::sqrt(power / 2)) {}
  std::complex<float> next() {
    const double re = sigma_ * gauss_.Next();
    return {static_cast<float>(re), static_cast<float>(sigma_ * gauss_.Next())};
  }

 private:
  cwgen::GaussianSource gauss_{7};
  double sigma_;
};

TEST(Reading, MeasuresTheNoiseFloorAndTheMarkOfAKeyedTone) {
  // "PARIS" keyed about half the time: the noise floor must come from the gaps, not from all
  // frames, and the mark's signal-to-noise ratio must read true so that weak marks count fully.
  const MorseTrie trie;
  Reading reader(kFramesPerSecond, trie);
  const double noisePerFrame = 1.0;
  const double amplitude = 1.0;  // 0 dB per frame
  Noise noise(noisePerFrame);
  const std::vector<bool> key = Keying(".--. .- .-. .. .../", 8);
  for (std::size_t i = 0; i < key.size(); ++i) {
    const std::complex<float> tone = key[i] ? std::complex<float>(amplitude, 0) : 0.0f;
    reader.push(tone + noise.next(), static_cast<std::int64_t>(i));
  }
  ASSERT_TRUE(reader.timing().ready());
  // The matched sum of L white frames holds 1/L of a frame's noise and the whole tone.
  const double sumLength = 2 * reader.sumDelay() + 1;
  const double sumNoise = noisePerFrame / sumLength;
  EXPECT_NEAR(reader.levels().noise() / sumNoise, 1.0, 0.25);
  // Both levels lie on a half-decibel grid: three steps off at most.
  EXPECT_NEAR(10 * std::log10(reader.levels().snr()), 10 * std::log10(amplitude / sumNoise), 1.6);
}

TEST(Reading, NoiseAloneKeysNothing) {
  const MorseTrie trie;
  Reading reader(kFramesPerSecond, trie);
  Noise noise(1.0);
  int downFrames = 0;
  for (std::int64_t i = 0; i < 20 * static_cast<std::int64_t>(kFramesPerSecond); ++i) {
    reader.push(noise.next(), i);
    downFrames += reader.keyDown() ? 1 : 0;
  }
  EXPECT_EQ(downFrames, 0);
  EXPECT_FALSE(reader.timing().ready());
}

}  // namespace
}  // namespace sv::robust
