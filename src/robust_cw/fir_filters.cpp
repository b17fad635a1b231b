/*
 * Designs windowed-sinc taps, applies them as a dot product, and sets up the state that the
 * header's inline push() and mix() advance. TapsForTransition gives a length, DesignLowPass turns
 * it into taps, and a decimator keeps them. Each reset() clears the running state but not the
 * taps, factor or frequency.
 */
#include "robust_cw/fir_filters.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sv::robust {

std::vector<float> DesignLowPass(int count, double cutoff) {
  // An even count goes up by one, 10 to 11, so that a middle tap exists where t is exactly 0.
  count |= 1;
  std::vector<double> h(count);
  const double middle = (count - 1) / 2.0;
  double sum = 0;
  for (int i = 0; i < count; ++i) {
    const double t = i - middle;
    const double sinc =
        t == 0 ? 2 * cutoff : std::sin(2 * std::numbers::pi * cutoff * t) / (std::numbers::pi * t);
    // A single tap would make the window divide by count - 1 = 0.
    const double w = count == 1 ? 1
                                : 0.42 - 0.5 * std::cos(2 * std::numbers::pi * i / (count - 1)) +
                                      0.08 * std::cos(4 * std::numbers::pi * i / (count - 1));
    h[i] = sinc * w;
    sum += h[i];
  }
  std::vector<float> taps(count);
  for (int i = 0; i < count; ++i) taps[i] = static_cast<float>(h[i] / sum);
  return taps;
}

int TapsForTransition(double transition) {
  // A transition of 0.125 gives 44, made 45; it must be above zero.
  return static_cast<int>(std::ceil(5.5 / transition)) | 1;
}

// Eight partial sums, which the compiler keeps in vector registers (a single running sum must
// be added in order and stays scalar).
float Convolve(const std::vector<float>& taps, const float* newestFirst) {
  const std::size_t n = taps.size();
  const float* h = taps.data();
  float acc[8] = {};
  std::size_t i = 0;
  // With 45 taps, five blocks take 40 and the loop after the sum adds the other 5.
  for (; i + 8 <= n; i += 8) {
    for (int j = 0; j < 8; ++j) acc[j] += h[i + j] * newestFirst[i + j];
  }
  float sum = ((acc[0] + acc[1]) + (acc[2] + acc[3])) + ((acc[4] + acc[5]) + (acc[6] + acc[7]));
  for (; i < n; ++i) sum += h[i] * newestFirst[i];
  return sum;
}

RealDecimator::RealDecimator(int factor, std::vector<float> taps)
    : factor_(std::max(1, factor)), taps_(std::move(taps)), line_(2 * taps_.size(), 0.0f) {
  // The line holds samples newest first from pos_, so the taps are used in their own order
  // (they are symmetric).
}

void RealDecimator::reset() {
  std::fill(line_.begin(), line_.end(), 0.0f);
  pos_ = 0;
  phase_ = 0;
}

ComplexDecimator::ComplexDecimator(int factor, std::vector<float> taps)
    : factor_(std::max(1, factor)),
      taps_(std::move(taps)),
      re_(2 * taps_.size(), 0.0f),
      im_(2 * taps_.size(), 0.0f) {}

void ComplexDecimator::reset() {
  std::fill(re_.begin(), re_.end(), 0.0f);
  std::fill(im_.begin(), im_.end(), 0.0f);
  pos_ = 0;
  phase_ = 0;
}

// The phasor keeps its present angle, so a new frequency mid-stream causes no phase jump.
void Mixer::setFrequency(double hz) {
  hz_ = hz;
  radPerSample_ = -2 * std::numbers::pi * hz / sampleRate_;
  step_ = std::polar(1.0, radPerSample_);
}

void Mixer::reset() {
  phase_ = 0;
  re_ = 1;
  im_ = 0;
  sinceExact_ = 0;
}

// Repeated multiplication lets rounding errors build up in the phasor, so it is rebuilt from
// phase_, first wrapped to within pi of zero.
void Mixer::resync() {
  sinceExact_ = 0;
  phase_ = std::remainder(phase_, 2 * std::numbers::pi);
  re_ = std::cos(phase_);
  im_ = std::sin(phase_);
}

}  // namespace sv::robust
