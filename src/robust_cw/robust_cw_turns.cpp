// The robust decoder at a station turn: a pause between overs, then a tone keying at another
// pitch (from the finder, or heard through the old channel off its tuning), or the same pitch at
// another speed. The turn watch decides from what the decoder sees; this carries out its
// commands and holds the pause's text until it is clear whose it is.
#include <algorithm>
#include <cmath>
#include <optional>

#include "robust_cw/robust_cw_decoder.h"

namespace sv::robust {
namespace {

// A silence at the tuned pitch longer than this many of the station's word gaps, and at least
// kLeastPauseSeconds, is a pause between overs, after which another station may answer. Keying at
// the old pitch after it waits kTurnWaitSeconds for a new tone to show in the finder, and a tone
// seen keying beside the station in the last kNeighbourSeconds before the pause is a neighbour.
constexpr double kPauseWordGaps = 1.5;
constexpr double kLeastPauseSeconds = 0.5;
constexpr double kTurnWaitSeconds = 1.5;
constexpr double kNeighbourSeconds = 3.0;
// A tone this many of the finder's bins from the tuned one is another.
constexpr double kAwayBins = 2;
// A new speed after a pause is tried again every kSpeedRetrySeconds while its marks come in, at
// most kSpeedWaitSeconds after the pause began.
constexpr double kSpeedRetrySeconds = 0.5;
constexpr double kSpeedWaitSeconds = 5;
// Keying heard through the channel after a pause tells its offset once this much of it stands
// above the noise.
constexpr double kNearKeyingSeconds = 0.15;

}  // namespace

TurnWatch::Settings RobustCwDecoder::TurnSettings(const ToneFinder& finder, double frameRate) {
  return {.binHz = finder.binHz(),
          .waitFrames = std::llround(kTurnWaitSeconds * frameRate),
          .memoryFrames = std::llround(kNeighbourSeconds * frameRate)};
}

void RobustCwDecoder::watchForTurn() {
  if (awaitNewSpeed()) return;
  const double bin = finder_.binHz();
  const ToneFinder::Candidate below = finder_.best(searchLow(), tunedHz_ - kAwayBins * bin);
  const ToneFinder::Candidate above = finder_.best(tunedHz_ + kAwayBins * bin, searchHigh());
  const ToneFinder::Candidate& away = below.score > above.score ? below : above;
  std::optional<double> near;
  if (turns_.paused()) {
    const std::int64_t start = turns_.pauseStart(), told = turns_.pauseTold();
    near = keyingOffset_.estimate(frames_, {.quietFrom = start + (told - start) / 4,
                                          .keyedFrom = told,
                                          .framesPerSecond = channel_.frameRate(),
                                          .leastFrames = static_cast<int>(
                                              kNearKeyingSeconds * channel_.frameRate())});
  }
  const KeyRun open = reading_.openRun();
  const bool speedKnown = reading_.timing().ready();
  const double pause = speedKnown ? kPauseWordGaps * reading_.wordGapFrames() : 0;
  carryOut(turns_.observe(
      {.frame = frames_.end() - 1,
       // A weak signal's first text, held to be read again with its phase, is the first
       // station's: no turn is told until it is out.
       .listening = tunedHz_ > 0 && speedKnown &&
                    acquisition_.state() == Acquisition::State::Locked &&
                    !gate_.holding(OutputGate::Reason::Reread),
       // A pause begins once the last word has ended: its text is out by then.
       .keyDown = open.mark || !reading_.wordEnded(),
       .silentSince = open.start,
       .pauseFrames = std::max(pause, kLeastPauseSeconds * channel_.frameRate()),
       .tunedHz = tunedHz_,
       .tunedScore = finder_.scoreAt(tunedHz_),
       .awayHz = away.hz,
       .awayScore = away.score,
       .nearKeyed = near.has_value(),
       .nearOffsetHz = near.value_or(0)}));
}

bool RobustCwDecoder::awaitNewSpeed() {
  if (speedTrialFrom_ < 0) return false;
  const std::int64_t frame = frames_.end() - 1;
  if (frame < nextSpeedTrial_) return true;
  const SpeedTrial trial = turnToNewSpeed(speedTrialFrom_);
  if (trial == SpeedTrial::TooFew &&
      frame - speedTrialFrom_ < kSpeedWaitSeconds * channel_.frameRate()) {
    nextSpeedTrial_ = frame + std::llround(kSpeedRetrySeconds * channel_.frameRate());
    return true;
  }
  speedTrialFrom_ = -1;
  if (trial != SpeedTrial::Turned) release(OutputGate::Reason::Turn);
  return false;
}

void RobustCwDecoder::carryOut(const TurnWatch::Command& command) {
  switch (command.action) {
    case TurnWatch::Action::None:
      return;
    case TurnWatch::Action::Hold:
      gate_.hold(OutputGate::Reason::Turn);
      return;
    case TurnWatch::Action::Release:
      release(OutputGate::Reason::Turn);
      return;
    case TurnWatch::Action::Resume:
      speedTrialFrom_ = command.fromFrame;
      nextSpeedTrial_ = 0;
      awaitNewSpeed();
      return;
    case TurnWatch::Action::Turn:
      // The answering station is read afresh from the pause on, at its pitch and its own speed;
      // what the old tuning made of it is dropped.
      gate_.cancel(OutputGate::Reason::Turn);
      lock(command.hz, time_.workingOfFrame(command.fromFrame), true);
      return;
  }
}

}  // namespace sv::robust
