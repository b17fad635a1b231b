#include "robust_cw/tone_search.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sv::robust {
namespace {

// How long the statistics remember, in seconds: long enough to hold several characters, short
// enough to follow a new station.
constexpr double kMemorySeconds = 1.5;
// A spectrum whose median bin is this many times the usual noise level holds a crash.
constexpr double kCrashFactor = 4;
constexpr int kLongestCrash = 3;  // spectra

int PowerOfTwoAtLeast(double n) {
  int p = 64;
  while (p < n && p < 8192) p *= 2;
  return p;
}

}  // namespace

ToneSearch::ToneSearch(double sampleRate, double lowHz, double highHz)
    : sampleRate_(sampleRate),
      size_(PowerOfTwoAtLeast(sampleRate / 16)),
      hop_(size_),
      binHz_(sampleRate / size_),
      firstBin_(std::max(2, static_cast<int>(std::ceil(lowHz / binHz_)))),
      lastBin_(std::min(size_ / 2 - 2, static_cast<int>(std::floor(highHz / binHz_)))),
      fft_(size_),
      window_(size_),
      history_(size_, 0.0f),
      workRe_(size_),
      workIm_(size_),
      mean_(size_ / 2 + 1, 0.0),
      meanSquare_(size_ / 2 + 1, 0.0),
      sorted_(size_ / 2 + 1, 0.0) {
  for (int i = 0; i < size_; ++i)
    window_[i] = static_cast<float>(0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / size_));
}

void ToneSearch::reset() {
  std::fill(history_.begin(), history_.end(), 0.0f);
  std::fill(mean_.begin(), mean_.end(), 0.0);
  std::fill(meanSquare_.begin(), meanSquare_.end(), 0.0);
  historyPos_ = 0;
  sinceSpectrum_ = 0;
  weight_ = 0;
  noiseLevel_ = 0;
  spectra_ = 0;
  skipped_ = 0;
}

bool ToneSearch::push(float x) {
  history_[historyPos_] = x;
  if (++historyPos_ == size_) historyPos_ = 0;
  if (++sinceSpectrum_ < hop_) return false;
  sinceSpectrum_ = 0;

  for (int i = 0; i < size_; ++i) {
    const int k = (historyPos_ + i) & (size_ - 1);
    workRe_[i] = history_[k] * window_[i];
    workIm_[i] = 0;
  }
  fft_.forward(workRe_, workIm_);
  // A static crash lifts the whole band at once, which no keyed tone does: such a spectrum
  // is left out, so that the crash does not look like keying everywhere.
  const int n = lastBin_ - firstBin_ + 1;
  for (int b = firstBin_; b <= lastBin_; ++b) {
    sorted_[b - firstBin_] =
        static_cast<double>(workRe_[b]) * workRe_[b] + static_cast<double>(workIm_[b]) * workIm_[b];
  }
  std::nth_element(sorted_.begin(), sorted_.begin() + n / 2, sorted_.begin() + n);
  // A crash is short: a raised floor that lasts is the new noise level (or the end of a
  // recording's digital silence).
  if (spectra_ > 0 && sorted_[n / 2] > kCrashFactor * noiseLevel_ && skipped_ < kLongestCrash) {
    ++skipped_;
    return false;
  }
  skipped_ = 0;
  const double keep = std::exp(-secondsPerSpectrum() / kMemorySeconds);
  weight_ = weight_ * keep + (1 - keep);
  for (int b = firstBin_ - 1; b <= lastBin_ + 1; ++b) {
    const double p =
        static_cast<double>(workRe_[b]) * workRe_[b] + static_cast<double>(workIm_[b]) * workIm_[b];
    mean_[b] = mean_[b] * keep + (1 - keep) * p;
    meanSquare_[b] = meanSquare_[b] * keep + (1 - keep) * p * p;
  }
  ++spectra_;
  updateNoiseLevel();
  return true;
}

void ToneSearch::updateNoiseLevel() {
  const int n = lastBin_ - firstBin_ + 1;
  if (n <= 0 || weight_ <= 0) return;
  std::copy(mean_.begin() + firstBin_, mean_.begin() + lastBin_ + 1, sorted_.begin());
  std::nth_element(sorted_.begin(), sorted_.begin() + n / 2, sorted_.begin() + n);
  noiseLevel_ = sorted_[n / 2] / weight_;
}

double ToneSearch::binScore(int bin) const {
  if (weight_ <= 0 || noiseLevel_ <= 0) return 0;
  const double mean = mean_[bin] / weight_;
  const double variance = std::max(0.0, meanSquare_[bin] / weight_ - mean * mean);
  const double spread = std::sqrt(variance);
  // A steady carrier spreads little for its level: weigh the spread by how far it is from
  // steady. Noise and keying both spread about as much as their mean.
  const double keyedness = std::min(1.0, spread / (0.5 * mean + 1e-30));
  return spread * keyedness * keyedness / noiseLevel_;
}

double ToneSearch::refine(int bin) const {
  // A Gaussian through the log powers of the bin and its neighbours: its peak is the tone,
  // within a few percent of a bin for a Hann window.
  const double a = std::log(mean_[bin - 1] + 1e-30), b = std::log(mean_[bin] + 1e-30),
               c = std::log(mean_[bin + 1] + 1e-30);
  const double denominator = a - 2 * b + c;
  double offset = denominator < 0 ? 0.5 * (a - c) / denominator : 0;
  offset = std::clamp(offset, -0.5, 0.5);
  return (bin + offset) * binHz_;
}

ToneCandidate ToneSearch::best(double loHz, double hiHz) const {
  const int lo = std::max(firstBin_, static_cast<int>(std::ceil(loHz / binHz_)));
  const int hi = std::min(lastBin_, static_cast<int>(std::floor(hiHz / binHz_)));
  ToneCandidate found;
  int bestBin = -1;
  for (int b = lo; b <= hi; ++b) {
    const double s = binScore(b);
    if (s > found.score) {
      found.score = s;
      bestBin = b;
    }
  }
  if (bestBin < 0) return {};
  found.hz = refine(bestBin);
  return found;
}

double ToneSearch::scoreAt(double hz) const {
  const int b = static_cast<int>(std::lround(hz / binHz_));
  if (b < firstBin_ || b > lastBin_) return 0;
  return binScore(b);
}

}  // namespace sv::robust
