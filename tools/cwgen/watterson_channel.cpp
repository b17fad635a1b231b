#include "cwgen/watterson_channel.h"

#include <cmath>
#include <numbers>

#include "cwgen/gaussian_source.h"

namespace cwgen {
namespace {

constexpr double kLowSamplesPerSigma = 8;
constexpr int kFilterHalfSpan = 32;  // four standard deviations each side

}  // namespace

RayleighPath::RayleighPath(double seconds, int sampleRate, double spreadHz, double meanPower,
                           std::uint64_t seed) {
  // A Gaussian Doppler spectrum of standard deviation s Hz (the spread is 2 s) is the power
  // response of a Gaussian impulse response of standard deviation 1 / (2 pi s sqrt 2) seconds.
  const double sigmaHz = spreadHz / 2;
  const double sigmaSeconds = 1 / (2 * std::numbers::pi * sigmaHz * std::sqrt(2.0));
  const double lowRate = kLowSamplesPerSigma / sigmaSeconds;
  lowPerSample_ = lowRate / sampleRate;

  std::vector<double> taps;
  double energy = 0;
  for (int k = -kFilterHalfSpan; k <= kFilterHalfSpan; ++k) {
    const double x = k / kLowSamplesPerSigma;
    taps.push_back(std::exp(-x * x / 2));
    energy += taps.back() * taps.back();
  }
  // White input of unit power through taps of unit energy comes out at unit power.
  const double scale = std::sqrt(meanPower / energy / 2);
  GaussianSource normal(seed);
  const auto count = static_cast<std::size_t>(std::ceil(seconds * lowRate)) + 2;
  std::vector<std::complex<double>> white(count + taps.size());
  for (auto& w : white) {
    const double re = normal.Next();
    w = {re, normal.Next()};
  }
  low_.resize(count);
  for (std::size_t m = 0; m < count; ++m) {
    std::complex<double> sum = 0;
    for (std::size_t k = 0; k < taps.size(); ++k) sum += taps[k] * white[m + k];
    low_[m] = std::complex<float>(sum * scale);
  }
}

std::complex<float> RayleighPath::At(std::size_t sample) const {
  const double position = static_cast<double>(sample) * lowPerSample_;
  const auto i = static_cast<std::size_t>(position);
  if (i + 1 >= low_.size()) return low_.back();
  const auto frac = static_cast<float>(position - static_cast<double>(i));
  return low_[i] + frac * (low_[i + 1] - low_[i]);
}

void ApplyWatterson(std::vector<std::complex<float>>& tone, int sampleRate,
                    const WattersonSettings& channel, std::uint64_t seed) {
  if (channel.spreadHz <= 0) return;
  const double seconds = static_cast<double>(tone.size()) / sampleRate;
  const RayleighPath first(seconds, sampleRate, channel.spreadHz, 0.5, seed);
  const RayleighPath second(seconds, sampleRate, channel.spreadHz, 0.5, ~seed);
  const auto delay = static_cast<std::size_t>(std::lround(channel.delayMs * sampleRate / 1000));
  // From the end backwards, so that the delayed path still reads the tone as it was sent.
  for (std::size_t n = tone.size(); n-- > 0;) {
    std::complex<float> out = first.At(n) * tone[n];
    if (n >= delay) out += second.At(n) * tone[n - delay];
    tone[n] = out;
  }
}

}  // namespace cwgen
