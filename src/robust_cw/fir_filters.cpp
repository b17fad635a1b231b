#include "robust_cw/fir_filters.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sv::robust {

std::vector<float> DesignLowPass(int count, double cutoff) {
  count |= 1;
  std::vector<double> h(count);
  const double middle = (count - 1) / 2.0;
  double sum = 0;
  for (int i = 0; i < count; ++i) {
    const double t = i - middle;
    const double sinc =
        t == 0 ? 2 * cutoff : std::sin(2 * std::numbers::pi * cutoff * t) / (std::numbers::pi * t);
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
  return static_cast<int>(std::ceil(5.5 / transition)) | 1;
}

namespace {

// Dot product of the taps with the newest samples of a doubled delay line.
float Convolve(const std::vector<float>& taps, const float* newestFirst) {
  float acc = 0;
  const std::size_t n = taps.size();
  for (std::size_t i = 0; i < n; ++i) acc += taps[i] * newestFirst[i];
  return acc;
}

}  // namespace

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

bool RealDecimator::push(float x, float& out) {
  const std::size_t n = taps_.size();
  pos_ = pos_ == 0 ? n - 1 : pos_ - 1;
  line_[pos_] = x;
  line_[pos_ + n] = x;
  if (++phase_ < factor_) return false;
  phase_ = 0;
  out = Convolve(taps_, &line_[pos_]);
  return true;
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

bool ComplexDecimator::push(std::complex<float> x, std::complex<float>& out) {
  const std::size_t n = taps_.size();
  pos_ = pos_ == 0 ? n - 1 : pos_ - 1;
  re_[pos_] = re_[pos_ + n] = x.real();
  im_[pos_] = im_[pos_ + n] = x.imag();
  if (++phase_ < factor_) return false;
  phase_ = 0;
  out = {Convolve(taps_, &re_[pos_]), Convolve(taps_, &im_[pos_])};
  return true;
}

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

void Mixer::resync() {
  sinceExact_ = 0;
  phase_ = std::remainder(phase_, 2 * std::numbers::pi);
  re_ = std::cos(phase_);
  im_ = std::sin(phase_);
}

}  // namespace sv::robust
