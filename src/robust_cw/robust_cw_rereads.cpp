// The robust decoder's readings of the stored past: on a lock, from the working samples kept;
// once the speed is learnt, over the frame history at the speeds it must be told from; and once
// a weak signal's carrier phase holds, over the frame history again with the phase followed back.
#include <algorithm>
#include <cmath>
#include <limits>

#include "robust_cw/robust_cw_decoder.h"

namespace sv::robust {
namespace {

// A first speed estimate is checked against twice that speed, which wins only if its durations
// fit this many times better. Each reading is repeated, up to kConfirmPasses times, through a
// filter matched to the speed it learnt, until the two agree within kAgreeingDots of a dot:
// then readings that began at the right speed and at half of it are compared as they settle,
// and the faster one needs only a small lead.
constexpr double kFasterMargin = 1.2;
constexpr int kConfirmPasses = 3;
constexpr double kAgreeingDots = 0.15;
// A mark this far above the noise in the matched bandwidth (16 dB) is plain: no blip of noise
// looks like it.
constexpr double kPlainSnr = 40;
// After a pause, a speed learnt afresh from the keying since takes over only if the durations fit
// it this many times better than the speed so far, and it is at least kNewSpeedShare away: a
// station that pauses and goes on at its speed fits its own clusters about as well.
constexpr double kNewSpeedFit = 0.5;
constexpr double kNewSpeedShare = 0.2;
constexpr double kFastestNewSpeed = 55;
// A steady signal's mark level moves about 1 dB in a second, a fading one's more than this.
constexpr double kSteadySwingDb = 2.5;
// Seconds of the digital silence before the first sound replayed on a lock: the channel's
// filter fills on it, and the level tracker warms up on it (0.4 s), as on the gaps of a clean
// signal, which are digital silence too.
constexpr double kSilenceReplayed = 0.5;

}  // namespace

void RobustCwDecoder::lock(double hz, std::int64_t fromWorking, bool forgetTiming) {
  // The same tone again (a speed set mid-signal) keeps its levels: a short stretch read again
  // would not teach them afresh before its first marks.
  const bool sameTone = tunedHz_ > 0 && hz == tunedHz_;
  tunedHz_ = hz;
  speedTrialFrom_ = -1;
  channel_.retune(hz);
  channel_.reset();
  channelFill_ = 0;
  reading_.restart({.timing = !forgetTiming || reading_.timing().held(), .levels = sameTone});
  gate_.cancel(OutputGate::Reason::Reread);
  gate_.dropHeld();  // read again from the last written character on, or the other tone's
  // Frames are counted on the working samples, so that a reading again keeps their times.
  // Digital silence before the first sound (a recording's lead-in) would teach the levels a
  // noise of nothing, and the noise after it would read as marks: the replay starts shortly
  // before the first sound.
  const std::int64_t afterSilence =
      soundFrom_ > 0 ? soundFrom_ - std::llround(kSilenceReplayed * front_.workingRate()) : 0;
  const std::int64_t oldest = std::max<std::int64_t>(
      afterSilence, workingCount_ - static_cast<std::int64_t>(working_.capacity()));
  const std::int64_t firstFrame =
      time_.frameFromWorking(std::clamp(fromWorking, oldest, workingCount_));
  // Before a clean recording's first sample there was digital silence, as in its gaps: read
  // from there, the channel's filter fills on silence before it, so that a mark at the very
  // start is heard whole. Elsewhere its first frames, while it fills, are not kept: noise
  // rising through the filter would teach the levels a noise lower than it is.
  const std::int64_t settle = time_.settleFrames();
  const bool fromTheStart = firstFrame == 0 && heardCleanGap();
  frames_.start(fromTheStart ? -settle : firstFrame, firstFrame + (fromTheStart ? 0 : settle));
  if (fromTheStart) {
    std::fill(replay_.begin(), replay_.end(), 0.0f);
    for (std::int64_t f = 0; f < settle; ++f) feedChannel(replay_, Delivery::Discard);
  }
  if (std::abs(hz - reportedPitch_) >= 1) {
    reportedPitch_ = hz;
    listener_.pitch(hz);
  }
  // With the speed already known (held, or learnt from the station before), a first pass only
  // teaches the levels, and its text is read again with them.
  const bool twoPasses = reading_.timing().ready();
  const Delivery catchUp = twoPasses ? Delivery::Discard : Delivery::Quiet;
  for (std::int64_t i = time_.workingOfFrame(firstFrame); i < workingCount_;) {
    const auto n = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(replay_.size()), workingCount_ - i));
    for (std::size_t k = 0; k < n; ++k) replay_[k] = working_.at(i++);
    feedChannel(std::span(replay_).first(n), catchUp);
  }
  if (!twoPasses) return;
  reading_.restart({.timing = true, .levels = true});
  readHistory(Delivery::Quiet);
}

void RobustCwDecoder::readHistory(Delivery delivery) {
  for (std::int64_t f = frames_.oldest(); f < frames_.end(); ++f) {
    reading_.push(frames_.at(f), f);
    deliver(delivery);
  }
}

void RobustCwDecoder::readWithLearntSpeed() {
  // The speed is known now: the frames since the lock are read again through a matched
  // filter, from the signal's start on, or after what was written (the speed learnt anew on
  // Sync). The levels stay: they have seen these frames once, so the first marks are judged
  // against levels that know the signal.
  textStart_ = std::max(confirmSpeed(), lastWrittenFrame());
  reading_.restart({.timing = true, .levels = true});
  reading_.readFrom(textStart_);
  readHistory(Delivery::Quiet);
}

void RobustCwDecoder::readAgainCoherently() {
  gate_.cancel(OutputGate::Reason::Reread);
  reading_.rewind(frames_);
  reading_.readFrom(textStart_);
  gate_.dropHeld();
  readHistory(Delivery::Quiet);
  write(gate_.release(OutputGate::Reason::Reread));
}

RobustCwDecoder::SpeedTrial RobustCwDecoder::turnToNewSpeed(std::int64_t pauseStart) {
  // A fading signal pauses in its troughs, and the few runs between them fit clusters of their
  // own: only a plain, steady signal's pause is taken for a turn to a new speed.
  const LevelTracker& levels = reading_.levels();
  if (reading_.timing().held() || levels.swingDb() >= kSteadySwingDb || levels.snr() < kPlainSnr) {
    return SpeedTrial::Kept;
  }
  const TimingModel& now = reading_.timing();
  // The trial reads all the frames kept, so that its levels know the signal, but seeds its
  // timing only from the runs since the pause. Its filter is matched first to the speed a first
  // reading guesses, then to what it learns, until the two agree, as for the first speed.
  double dot = 0;
  for (int pass = 0; pass < kConfirmPasses; ++pass) {
    trial_.restart({});
    if (pass > 0) trial_.relearn(dot);
    trial_.seedFrom(pauseStart);
    for (std::int64_t f = frames_.oldest(); f < frames_.end(); ++f) {
      trial_.push(frames_.at(f), f);
      trial_.dropSymbols();
    }
    // The dozen marks of a first seed, not the few after a pause: a handful of runs between the
    // troughs of a fade fit clusters of their own.
    if (!trial_.takeSeeded()) return SpeedTrial::TooFew;
    const double learnt = trial_.timing().unit();
    if (pass > 0 && std::abs(learnt - dot) < kAgreeingDots * dot) break;
    dot = learnt;
  }
  const TimingModel& fresh = trial_.timing();
  const bool fitsBetter = trial_.seedMisfit() < kNewSpeedFit * trial_.seedMisfitOf(now);
  // Keying faster than the decoder is made for is clamped, and fits no clusters it learns.
  const bool newSpeed = std::abs(fresh.unit() - now.unit()) > kNewSpeedShare * now.unit() &&
                        fresh.wpm() <= kFastestNewSpeed;
  if (!fitsBetter || !newSpeed) return SpeedTrial::Kept;
  // The new speed stands: what the old one made of the keying since the pause is dropped and
  // read again with it.
  gate_.cancel(OutputGate::Reason::Turn);
  gate_.dropHeld();
  reading_.setTiming(fresh);
  reading_.restart({.timing = true, .levels = true});
  reading_.readFrom(std::max(pauseStart, lastWrittenFrame()));
  readHistory(Delivery::Quiet);
  return SpeedTrial::Turned;
}

std::int64_t RobustCwDecoder::confirmSpeed() {
  // The first estimate comes through a filter matched to a guessed speed, and a wrong guess
  // confirms itself: noise breaks slow dots apart in a short filter, a long one runs fast
  // elements together. So the frames are read again through filters matched to the estimate,
  // and to twice its speed; each reading learns the timing afresh, until its filter fits what
  // it learns, and the one whose durations fit their clusters best stands. Returns where that
  // reading found the signal to start.
  const TimingModel first = reading_.timing();
  TimingModel best = first;
  double bestMisfit = reading_.seedMisfit();
  std::int64_t start = reading_.signalStart();
  std::int64_t cleanStart = std::numeric_limits<std::int64_t>::max();
  for (const double factor : {1.0, 0.5}) {
    // A filter matched to one speed learns a speed of its own, somewhat nearer the truth: the
    // reading is repeated at what it learnt until the two agree.
    double dot = first.unit() * factor;
    bool seeded = false;
    for (int pass = 0; pass < kConfirmPasses; ++pass) {
      reading_.setTiming(first);
      reading_.relearn(dot);
      readHistory(Delivery::Discard);
      // The last mark may not have ended yet behind a longer filter: the runs so far decide.
      seeded = reading_.takeSeeded() || reading_.seedNow();
      if (!seeded) break;
      const double learnt = reading_.timing().unit();
      if (std::abs(learnt - dot) < kAgreeingDots * dot) break;
      dot = learnt;
    }
    if (!seeded) continue;
    // The first estimate's own reading judged the first marks by levels that had not yet seen
    // the signal and may have missed its first dot. A strong signal's start is plain to this
    // reading at the same speed, whose levels know it; a weak one's first blips may be noise.
    if (factor == 1.0 && reading_.levels().snr() >= kPlainSnr) {
      start = std::min(start, reading_.signalStart());
    }
    // Either reading may miss a fast first dot that the other's filter holds (40 WPM behind a
    // filter matched to the speed): on a clean recording there are no blips to take for marks,
    // so the earliest start found stands, whichever speed wins.
    const LevelTracker& levels = reading_.levels();
    if (levels.ready() && !levels.noisy()) {
      cleanStart = std::min(cleanStart, reading_.signalStart());
    }
    // A faster reading of the same frames fits short blips of noise as well: it has to fit
    // better to win.
    if (reading_.seedMisfit() * (factor < 1 ? kFasterMargin : 1) < bestMisfit) {
      bestMisfit = reading_.seedMisfit();
      best = reading_.timing();
      start = reading_.signalStart();
    }
  }
  reading_.setTiming(best);
  return std::min(start, cleanStart);
}

}  // namespace sv::robust
