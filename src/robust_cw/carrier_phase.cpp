#include "robust_cw/carrier_phase.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sv::robust {
namespace {

// The loop's noise bandwidth: wide enough to follow what the frequency tracking leaves and a
// drift of tens of hertz a minute, narrow enough to average the phase over several marks.
constexpr double kLoopHz = 3;
constexpr double kDamping = 0.707;
// A sum this likely to hold a mark measures how well the predicted phase fits.
constexpr double kSureMark = 0.9;
// How fast the fit follows, per such sum: over about a second of marks.
constexpr double kLockFollow = 0.003;
// The fit is trusted no further than this mean cosine, a concentration of about 25 before the
// gain below: the phase walks a little between the sums that measure it.
constexpr double kBestFit = 0.98;

// The frames of one mark share one error of the predicted phase, yet each frame's likelihood
// averages over that error afresh, as if the frames had one each: the doubt is counted once a
// frame. A prior twice as concentrated as measured makes up for it, and reads weak signals
// best (-3 dB: about a point better than the measured one, 1.5 and 3 times no better).
constexpr double kConcentrationGain = 2;

// The concentration of a von Mises distribution whose mean cosine is r (Best and Fisher's
// approximation).
double ConcentrationOf(double r) {
  if (r < 0.53) return 2 * r + r * r * r + 5 * std::pow(r, 5) / 6;
  if (r < 0.85) return -0.4 + 1.39 * r + 0.43 / (1 - r);
  return 1 / (r * r * r - 4 * r * r + 3 * r);
}

// The phase brought within +-pi, as std::remainder by a turn brings it, to the bit: a phase
// within +-pi already (a step on from one that was, nearly always) is its own remainder.
double WithinATurn(double phase) {
  if (std::abs(phase) <= std::numbers::pi) return phase;
  return std::remainder(phase, 2 * std::numbers::pi);
}

}  // namespace

CarrierPhase::CarrierPhase(double framesPerSecond, int longestSum)
    : framesPerSecond_(framesPerSecond), phases_(static_cast<std::size_t>(longestSum) + 1) {
  const double naturalRad = 2 * kLoopHz / (kDamping + 1 / (4 * kDamping)) / framesPerSecond;
  phaseGain_ = 2 * kDamping * naturalRad;
  stepGain_ = naturalRad * naturalRad;
}

void CarrierPhase::reset() {
  std::fill(phases_.begin(), phases_.end(), 0.0);
  phase_ = 0;
  step_ = 0;
  fit_ = 0;
  concentration_ = 0;
  fitWeight_ = 0;
}

void CarrierPhase::setSumLength(int frames) {
  lag_ = std::clamp(frames, 1, static_cast<int>(phases_.size()) - 1);
}

double CarrierPhase::predicted() const {
  const std::size_t n = phases_.size();
  return phases_[(pos_ + n - lag_) % n] + lag_ * step_;
}

double CarrierPhase::offsetHz() const {
  return step_ * framesPerSecond_ / (2 * std::numbers::pi);
}

void CarrierPhase::retune(double hz) {
  step_ -= 2 * std::numbers::pi * hz / framesPerSecond_;
}

void CarrierPhase::reverse() {
  step_ = -step_;
  phase_ = WithinATurn(phase_ + step_);
  // The last frames of the new direction are the next ones of the old.
  const std::size_t n = phases_.size();
  for (std::size_t k = 0; k < n; ++k) {
    phases_[(pos_ + n - k) % n] = phase_ - static_cast<double>(k) * step_;
  }
}

std::complex<double> CarrierPhase::prior() const {
  return std::polar(concentration_, predicted());
}

void CarrierPhase::follow(std::complex<double> sum, double markProbability, double amplitude,
                          double noise) {
  if (amplitude > 0) {
    const std::complex<double> aligned = sum * std::polar(1.0, -phase_);
    const double error = std::clamp(markProbability * aligned.imag() / amplitude, -1.0, 1.0);
    phase_ += phaseGain_ * error;
    step_ += stepGain_ * error;
    const double power = std::norm(sum);
    if (markProbability > kSureMark && power > 0) {
      // How well the phase predicted from the earlier sums fits this one; the sum's own noise
      // turns its phase too, by about 1 / (4 snr) in mean cosine, which is not the loop's.
      const double own = std::max(0.5, 1 - noise / (4 * power));
      const double cosine = (sum * std::polar(1.0, -predicted())).real() / std::sqrt(power) / own;
      fit_ += kLockFollow * (cosine - fit_);
      fitWeight_ += kLockFollow * (1 - fitWeight_);
      concentration_ = kConcentrationGain * ConcentrationOf(std::clamp(fit_, 0.0, kBestFit));
    }
  }
  phase_ = WithinATurn(phase_ + step_);
  pos_ = (pos_ + 1) % phases_.size();
  phases_[pos_] = phase_;
}

}  // namespace sv::robust
