#include "robust_cw/acquisition.h"

#include <cmath>

namespace sv::robust {
namespace {

// A keyed tone this strong (see the tone finder) on a few spectra in a row is taken.
constexpr double kAcquireScore = 5;
constexpr int kAcquireSpectra = 3;
constexpr int kLeastSpectra = 8;
// Another keyed tone this many times stronger takes over; during the probation a smaller lead
// is enough, and at once, as if it had been found first.
constexpr double kTakeOverRatio = 3;
constexpr double kProbationTakeOverRatio = 2;

}  // namespace

void Acquisition::reset() {
  state_ = State::Searching;
  pendingHz_ = 0;
  pendingCount_ = 0;
  strongerCount_ = 0;
  probationEnd_ = 0;
}

void Acquisition::release() {
  if (state_ == State::UserTuned) state_ = State::Locked;
}

void Acquisition::endProbation() {
  if (state_ == State::OnProbation) state_ = State::Locked;
}

Acquisition::Command Acquisition::observe(const Observation& o) {
  if (o.spectra < kLeastSpectra) return {};
  switch (state_) {
    case State::Searching:
      return search(o);
    case State::UserTuned:
      return {};
    case State::OnProbation:
      if (o.now >= probationEnd_) {
        state_ = State::Locked;
        return {Action::EndProbation, 0};
      }
      return watch(o);
    case State::Locked:
      return watch(o);
  }
  return {};
}

Acquisition::Command Acquisition::search(const Observation& o) {
  if (o.bestScore < kAcquireScore) {
    pendingCount_ = 0;
    return {};
  }
  if (pendingCount_ > 0 && std::abs(o.bestHz - pendingHz_) <= 1.5 * settings_.binHz) {
    ++pendingCount_;
  } else {
    pendingCount_ = 1;
  }
  pendingHz_ = o.bestHz;
  if (pendingCount_ < kAcquireSpectra) return {};
  pendingCount_ = 0;
  probationEnd_ = o.now + settings_.probationSamples;
  state_ = State::OnProbation;
  return {Action::Lock, o.bestHz};
}

Acquisition::Command Acquisition::watch(const Observation& o) {
  const bool probation = state_ == State::OnProbation;
  const double ratio = probation ? kProbationTakeOverRatio : kTakeOverRatio;
  const bool stronger = o.bestScore >= kAcquireScore && o.bestScore > ratio * o.tunedScore &&
                        std::abs(o.bestHz - o.tunedHz) > 2 * settings_.binHz;
  strongerCount_ = stronger || o.outside ? strongerCount_ + 1 : 0;
  const int needed = o.outside ? 1 : probation ? kAcquireSpectra : settings_.takeOverSpectra;
  if (strongerCount_ < needed || o.bestScore < kAcquireScore) return {};
  strongerCount_ = 0;
  return {Action::TakeOver, o.bestHz};
}

}  // namespace sv::robust
