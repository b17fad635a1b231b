#include "robust_cw/frequency_tracker.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sv::robust {
namespace {

// How fast the phase-step means follow, and how far each must have filled (about 100 frames)
// before their difference is trusted. Right after a reset in the middle of a signal, with the
// timing already known, the key-up mean alone would otherwise steer the tuning away.
constexpr double kStepFollow = 0.003;
constexpr double kLeastStepWeight = 0.25;
// Each step of the tuning corrects this share of the offset the phase steps measure, or of
// what is left of the offset the phase-locked loop follows.
constexpr double kStepGain = 0.1;
constexpr double kLoopGain = 0.5;
// A very weak signal's phase steps are mostly noise, which would walk the tuning off the tone:
// below a mark four times the noise in the matched bandwidth they wait for stronger moments.
constexpr double kLeastStepSnr = 4;

}  // namespace

void PhaseSteps::observe(std::complex<float> after, std::complex<float> before, bool down) {
  const std::complex<double> step(after.real() * before.real() + after.imag() * before.imag(),
                                  after.imag() * before.real() - after.real() * before.imag());
  std::complex<double>& mean = down ? down_ : up_;
  mean += kStepFollow * (step - mean);
  double& weight = down ? weightDown_ : weightUp_;
  weight += kStepFollow * (1 - weight);
}

void PhaseSteps::reset() {
  down_ = {};
  up_ = {};
  weightDown_ = 0;
  weightUp_ = 0;
}

std::complex<double> PhaseSteps::step() const {
  if (weightDown_ < kLeastStepWeight || weightUp_ < kLeastStepWeight) return {};
  return down_ - up_;
}

std::optional<double> NextTuning(const TrackingInput& in) {
  double hz = in.tunedHz;
  if (in.phaseLocked) {
    // The mixer follows the loop, and the loop moves back by as much.
    hz += kLoopGain * in.loopOffsetHz;
  } else {
    if (in.snr < kLeastStepSnr) return std::nullopt;
    if (std::abs(in.phaseStep) <= 0) return std::nullopt;
    const double offset =
        std::arg(in.phaseStep) * in.framesPerSecond / (2 * std::numbers::pi * PhaseSteps::kFrames);
    hz += kStepGain * offset;
  }
  hz = std::clamp(hz, in.searchLowHz - in.reachHz, in.searchHighHz + in.reachHz);
  return std::clamp(hz, in.lowestHz, in.highestHz);
}

}  // namespace sv::robust
