#include "robust_cw/turn_watch.h"

#include <cmath>

namespace sv::robust {
namespace {

// A keyed tone this strong (the acquisition's score) is a station.
constexpr double kStationScore = 5;
// The new tone's pitch holds within this many bins from spectrum to spectrum.
constexpr double kSamePitchBins = 1.5;
constexpr double kFinderBins = 3;

}  // namespace

void TurnWatch::reset() {
  state_ = State::Listening;
  pauseStart_ = 0;
  pauseTold_ = 0;
  resumedAt_ = 0;
  pendingHz_ = 0;
  pendingCount_ = 0;
  neighbourHz_ = 0;
  neighbourFrame_ = 0;
  neighbourSeen_ = false;
}

TurnWatch::Command TurnWatch::observe(const Observation& o) {
  if (!o.listening) {
    const bool holding = state_ != State::Listening;
    state_ = State::Listening;
    return holding ? Command{Action::Release} : Command{};
  }
  return state_ == State::Listening ? listen(o) : watchPause(o);
}

TurnWatch::Command TurnWatch::listen(const Observation& o) {
  if (o.awayScore >= kStationScore) {
    neighbourHz_ = o.awayHz;
    neighbourFrame_ = o.frame;
    neighbourSeen_ = true;
  }
  if (o.keyDown || static_cast<double>(o.frame - o.silentSince) < o.pauseFrames) return {};
  state_ = State::Paused;
  pauseStart_ = o.silentSince;
  pauseTold_ = o.frame;
  pendingCount_ = 0;
  return {Action::Hold};
}

bool TurnWatch::isNeighbour(double hz) const {
  return neighbourSeen_ && neighbourFrame_ >= pauseStart_ - settings_.memoryFrames &&
         std::abs(hz - neighbourHz_) <= kSamePitchBins * settings_.binHz;
}

TurnWatch::Command TurnWatch::watchPause(const Observation& o) {
  // The old tone's own keying splatters into the bins beside it, but never as strongly as into
  // its own: a tone away from it that keys more strongly is another station.
  if (o.awayScore >= kStationScore && o.awayScore > o.tunedScore && !isNeighbour(o.awayHz)) {
    const bool same = pendingCount_ > 0 &&
                      std::abs(o.awayHz - pendingHz_) <= kSamePitchBins * settings_.binHz;
    pendingCount_ = same ? pendingCount_ + 1 : 1;
    pendingHz_ = o.awayHz;
    if (pendingCount_ >= settings_.confirmSpectra) {
      state_ = State::Listening;
      neighbourSeen_ = false;
      return {Action::Turn, o.awayHz, pauseStart_};
    }
  } else {
    pendingCount_ = 0;
  }
  // Keying close by, heard through the old tuning but off it: an answer near the old pitch,
  // too near for the finder to tell its bins from the old tone's. Farther off, the finder's
  // pitch is the sharper, and the channel's edge pulls the phase steps in.
  const double offset = std::abs(o.nearOffsetHz);
  if (o.nearKeyed && offset > settings_.nearTurnHz && offset < kFinderBins * settings_.binHz) {
    state_ = State::Listening;
    neighbourSeen_ = false;
    return {Action::Turn, o.tunedHz + o.nearOffsetHz, pauseStart_};
  }
  // Keying again at the old pitch: the same station, unless a new tone shows meanwhile (an
  // answer close by is heard through the old tuning too).
  if (state_ == State::Paused && o.keyDown) {
    state_ = State::Resumed;
    resumedAt_ = o.frame;
  }
  if (state_ == State::Resumed && o.frame - resumedAt_ >= settings_.waitFrames) {
    state_ = State::Listening;
    return {Action::Resume, 0, pauseStart_};
  }
  return {};
}

}  // namespace sv::robust
