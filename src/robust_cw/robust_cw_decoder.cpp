#include "robust_cw/robust_cw_decoder.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sv::robust {
namespace {

constexpr int kLowestRate = 4000;
constexpr int kHighestRate = 384000;
// The working rate: the input comes down to about this, or stays as it is when lower.
constexpr double kWorkingRate = 10000;
// Frames of the matched filter's input, per second (about).
constexpr double kFrameRate = 500;
constexpr int kFinalFactor = 4;
// Half widths of the channel around the tone: the pass band and where the stop band starts.
constexpr double kWidePassHz = 60, kWideStopHz = 120;
constexpr double kNarrowPassHz = 25, kNarrowStopHz = 70;
constexpr double kCoarsePassHz = 150;
// Seconds kept for a lock that comes after the first characters, and for a replay at the
// speed's first estimate.
constexpr double kWorkingSeconds = 6;
constexpr double kFrameSeconds = 12;
// A keyed tone this strong (see ToneSearch) on a few spectra in a row is taken.
constexpr double kAcquireScore = 5;
constexpr int kAcquireSpectra = 3;
constexpr int kLeastSpectra = 8;
// Another keyed tone this many times stronger for this long takes over.
constexpr double kTakeOverRatio = 3;
constexpr double kTakeOverSeconds = 1.5;
// The first tone found is on probation this long: a stronger one that starts keying meanwhile
// takes over at once, as if it had been found first. The text read during the probation is held
// back until it ends, so that a weaker neighbour keying before the station never reaches it.
constexpr double kProbationSeconds = 2.5;
constexpr double kProbationTakeOverRatio = 2;
// Symbols held back at most (the probation and the recent past it reads on a lock): more ends
// the probation.
constexpr std::size_t kHeldSymbols = 256;
// The first reading of a weak signal judges its first marks by power alone, since the carrier's
// phase takes seconds of marks to hold. The text is held back until it holds, then read again
// with the phase followed back from there, but no longer than the frames kept allow. A signal
// whose mark stands this far above the noise in the matched bandwidth (16 dB) is read as well
// by power alone, and shown without the wait.
constexpr double kLatestRereadSeconds = kFrameSeconds - 2;
constexpr double kRereadBelowSnr = 40;
// Steps of the mixer kept for following the phase back: one every kTrackEvery frames.
constexpr std::size_t kRetunes = 128;
// Frequency tracking: every this many frames a fraction of the measured offset is corrected.
constexpr int kTrackEvery = 100;
constexpr double kTrackGain = 0.1;
constexpr double kTrackRangeHz = 60;
constexpr double kTrackSnr = 4;
// Once the carrier's phase is held, each step of the tuning takes this share of what is left
// of the offset the phase-locked loop follows.
constexpr double kLoopTrackGain = 0.5;
// A first speed estimate is checked against twice that speed, which wins only if its durations
// fit this many times better. Each reading is repeated, up to kConfirmPasses times, through a
// filter matched to the speed it learnt, until the two agree within kAgreeingDots of a dot:
// then readings that began at the right speed and at half of it are compared as they settle,
// and the faster one needs only a small lead.
constexpr double kFasterMargin = 1.2;
constexpr int kConfirmPasses = 3;
constexpr double kAgreeingDots = 0.15;

}  // namespace

RobustCwDecoder::RobustCwDecoder(int sampleRate, RobustCwListener& listener,
                                 RobustCwOptions options)
    : listener_(listener), options_(options) {
  if (sampleRate < kLowestRate || sampleRate > kHighestRate) {
    error_ = "sample rate must be between 4000 and 384000 Hz";
    return;
  }
  workingFactor_ = std::max(1, static_cast<int>(sampleRate / kWorkingRate));
  workingRate_ = static_cast<double>(sampleRate) / workingFactor_;
  options_.highestHz = std::min(options_.highestHz, 0.4 * workingRate_ - kCoarsePassHz);
  options_.lowestHz = std::clamp(options_.lowestHz, 50.0, options_.highestHz);
  const int coarseFactor =
      std::max(1, static_cast<int>(std::lround(workingRate_ / (kFrameRate * kFinalFactor))));
  channelFactor_ = coarseFactor * kFinalFactor;
  const double coarseRate = workingRate_ / coarseFactor;
  frameRate_ = coarseRate / kFinalFactor;

  if (workingFactor_ > 1) {
    const double pass = options_.highestHz + kCoarsePassHz;
    const double stop = workingRate_ - pass;
    front_ = std::make_unique<RealDecimator>(
        workingFactor_, DesignLowPass(TapsForTransition((stop - pass) / sampleRate),
                                      (pass + stop) / 2 / sampleRate));
  }
  const double coarseStop = coarseRate - kCoarsePassHz;
  channelCoarse_ = std::make_unique<ComplexDecimator>(
      coarseFactor, DesignLowPass(TapsForTransition((coarseStop - kCoarsePassHz) / workingRate_),
                                  (coarseStop + kCoarsePassHz) / 2 / workingRate_));
  channelWide_ = std::make_unique<ComplexDecimator>(
      kFinalFactor, DesignLowPass(TapsForTransition((kWideStopHz - kWidePassHz) / coarseRate),
                                  (kWideStopHz + kWidePassHz) / 2 / coarseRate));
  channelNarrow_ = std::make_unique<ComplexDecimator>(
      kFinalFactor, DesignLowPass(TapsForTransition((kNarrowStopHz - kNarrowPassHz) / coarseRate),
                                  (kNarrowStopHz + kNarrowPassHz) / 2 / coarseRate));
  search_ = std::make_unique<ToneSearch>(workingRate_, options_.lowestHz, options_.highestHz);
  mixer_ = std::make_unique<Mixer>(workingRate_);
  reader_ = std::make_unique<KeyingReader>(frameRate_, trie_);
  workingRing_.assign(static_cast<std::size_t>(kWorkingSeconds * workingRate_), 0.0f);
  frameRing_.assign(static_cast<std::size_t>(kFrameSeconds * frameRate_), {});
  held_.reserve(kHeldSymbols);
  retunes_.reserve(kRetunes);
  reset();
}

RobustCwDecoder::~RobustCwDecoder() = default;

void RobustCwDecoder::reset() {
  if (!error_.empty()) return;
  if (front_) front_->reset();
  search_->reset();
  mixer_->reset();
  channelCoarse_->reset();
  channelWide_->reset();
  channelNarrow_->reset();
  const bool held = reader_->timing().held();
  reader_->reset(held);
  std::fill(workingRing_.begin(), workingRing_.end(), 0.0f);
  workingCount_ = 0;
  frameCount_ = 0;
  lockFrame_ = 0;
  samples_ = 0;
  tunedHz_ = 0;
  userTuned_ = false;
  pendingHz_ = 0;
  pendingCount_ = 0;
  strongerCount_ = 0;
  probationEnd_ = 0;
  rereadPending_ = false;
  textStart_ = 0;
  held_.clear();
  retunes_.clear();
  lastWrittenSample_ = 0;
  reportedPitch_ = 0;
  reportedSpeed_ = 0;
  reportedDown_ = false;
  const double filterDelayWorking =
      channelCoarse_->delay() + channelWide_->delay() * (channelFactor_ / kFinalFactor);
  filterDelaySamples_ = (front_ ? front_->delay() : 0) + filterDelayWorking * workingFactor_;
  settleFrames_ = static_cast<int>(std::ceil(2 * filterDelayWorking / channelFactor_));
}

double RobustCwDecoder::searchLow() const {
  if (limitHalfWidth_ <= 0) return options_.lowestHz;
  return std::max(options_.lowestHz, limitCentre_ - limitHalfWidth_);
}

double RobustCwDecoder::searchHigh() const {
  if (limitHalfWidth_ <= 0) return options_.highestHz;
  return std::min(options_.highestHz, limitCentre_ + limitHalfWidth_);
}

void RobustCwDecoder::process(std::span<const float> samples) {
  if (!error_.empty()) return;
  for (float x : samples) {
    ++samples_;
    if (!std::isfinite(x)) x = 0;
    float working = x;
    if (front_ && !front_->push(x, working)) continue;
    onWorkingSample(working);
  }
}

void RobustCwDecoder::onWorkingSample(float x) {
  workingRing_[static_cast<std::size_t>(workingCount_ %
                                        static_cast<std::int64_t>(workingRing_.size()))] = x;
  ++workingCount_;
  if (tunedHz_ > 0) feedChannel(x);
  if (search_->push(x)) onSpectrum();
}

void RobustCwDecoder::feedChannel(float x) {
  std::complex<float> coarse, frame;
  if (!channelCoarse_->push(mixer_->mix(x), coarse)) return;
  ComplexDecimator& final = narrow_ ? *channelNarrow_ : *channelWide_;
  if (!final.push(coarse, frame)) return;
  onFrame(frame);
}

void RobustCwDecoder::onFrame(std::complex<float> z) {
  const std::int64_t frame = frameCount_++;
  // The channel filter fills up after a lock: its first output says nothing about the levels.
  if (frame < lockFrame_ + settleFrames_) return;
  frameRing_[static_cast<std::size_t>(frame % static_cast<std::int64_t>(frameRing_.size()))] = z;
  reader_->push(z, frame);
  if (reader_->takeSeeded() && !replaying_) {
    readWithLearntSpeed();
    if (probationEnd_ > 0 && reader_->levels().snr() < kRereadBelowSnr) {
      rereadPending_ = true;
    } else {
      giveUpReread();
    }
  }
  if (rereadPending_ && !replaying_) {
    if (reader_->carrier().locked()) {
      readAgainCoherently();
    } else if (frame - lockFrame_ >= kLatestRereadSeconds * frameRate_) {
      giveUpReread();
    }
  }
  drainEvents();
  if (frame % kTrackEvery == 0) trackFrequency();
}

std::int64_t RobustCwDecoder::firstRecentFrame() const {
  const auto size = static_cast<std::int64_t>(frameRing_.size());
  return std::max(lockFrame_ + settleFrames_, frameCount_ - size);
}

void RobustCwDecoder::pushRecentFrames() {
  replaying_ = true;
  const auto size = static_cast<std::int64_t>(frameRing_.size());
  for (std::int64_t f = firstRecentFrame(); f < frameCount_; ++f) {
    reader_->push(frameRing_[static_cast<std::size_t>(f % size)], f);
    drainEvents();
  }
  replaying_ = false;
}

void RobustCwDecoder::replayFrames(std::int64_t readFrom) {
  // The levels stay: they have seen these frames once, so the first marks are judged against
  // levels that know the signal.
  reader_->reset(true, true);
  reader_->readFrom(readFrom);
  pushRecentFrames();
}

void RobustCwDecoder::readWithLearntSpeed() {
  // The speed is known now: the frames since the lock are read again through a matched
  // filter, from the signal's start on, or after what was written (the speed learnt anew on
  // Sync).
  textStart_ = std::max(confirmSpeed(), lastWrittenFrame());
  replayFrames(textStart_);
}

void RobustCwDecoder::readAgainCoherently() {
  rereadPending_ = false;
  reader_->rewind(firstRecentFrame(), frameCount_, frameRing_, retunes_);
  reader_->readFrom(textStart_);
  held_.clear();
  pushRecentFrames();
  releaseHeld();
}

std::int64_t RobustCwDecoder::confirmSpeed() {
  // The first estimate comes through a filter matched to a guessed speed, and a wrong guess
  // confirms itself: noise breaks slow dots apart in a short filter, a long one runs fast
  // elements together. So the frames are read again through filters matched to the estimate,
  // and to twice its speed; each reading learns the timing afresh, until its filter fits what
  // it learns, and the one whose durations fit their clusters best stands. Returns where that
  // reading found the signal to start.
  const bool discarding = discarding_;
  discarding_ = true;
  const TimingModel first = reader_->timing();
  TimingModel best = first;
  double bestMisfit = reader_->seedMisfit();
  std::int64_t start = reader_->signalStart();
  for (const double factor : {1.0, 0.5}) {
    // A filter matched to one speed learns a speed of its own, somewhat nearer the truth: the
    // reading is repeated at what it learnt until the two agree.
    double dot = first.unit() * factor;
    bool seeded = false;
    for (int pass = 0; pass < kConfirmPasses; ++pass) {
      reader_->timing() = first;
      reader_->relearn(dot);
      pushRecentFrames();
      // The last mark may not have ended yet behind a longer filter: the runs so far decide.
      seeded = reader_->takeSeeded() || reader_->seedNow();
      if (!seeded) break;
      const double learnt = reader_->timing().unit();
      if (std::abs(learnt - dot) < kAgreeingDots * dot) break;
      dot = learnt;
    }
    if (!seeded) continue;
    // A faster reading of the same frames fits short blips of noise as well: it has to fit
    // better to win.
    if (reader_->seedMisfit() * (factor < 1 ? kFasterMargin : 1) < bestMisfit) {
      bestMisfit = reader_->seedMisfit();
      best = reader_->timing();
      start = reader_->signalStart();
    }
  }
  reader_->timing() = best;
  discarding_ = discarding;
  return start;
}

void RobustCwDecoder::trackFrequency() {
  if (!reader_->timing().ready()) return;
  double hz = tunedHz_;
  CarrierPhase& carrier = reader_->carrier();
  if (carrier.locked()) {
    // The loop that holds the carrier's phase knows its frequency best, even far below the
    // level at which the phase steps below can be trusted: the mixer follows it, and the loop
    // moves back by as much.
    hz += kLoopTrackGain * carrier.offsetHz();
  } else {
    // Until then the phase steps bring the tone within the loop's reach. A very weak signal's
    // are mostly noise, which would walk the tuning off the tone: below a mark four times the
    // noise in the matched bandwidth they wait for stronger moments.
    if (reader_->levels().snr() < kTrackSnr) return;
    const std::complex<double> step = reader_->phaseStep();
    if (std::abs(step) <= 0) return;
    const double offset =
        std::arg(step) * frameRate_ / (2 * std::numbers::pi * KeyingReader::stepFrames());
    hz += kTrackGain * offset;
  }
  hz = std::clamp(hz, searchLow() - kTrackRangeHz, searchHigh() + kTrackRangeHz);
  hz = std::clamp(hz, options_.lowestHz, options_.highestHz);
  carrier.retune(hz - tunedHz_);
  if (retunes_.size() == kRetunes) retunes_.erase(retunes_.begin());
  retunes_.push_back({frameCount_ - 1, hz - tunedHz_});
  tunedHz_ = hz;
  mixer_->setFrequency(hz);
  if (std::abs(hz - reportedPitch_) >= 1) {
    reportedPitch_ = hz;
    listener_.pitch(hz);
  }
}

std::int64_t RobustCwDecoder::lastWrittenFrame() const {
  if (lastWrittenSample_ <= 0) return std::numeric_limits<std::int64_t>::min();
  // Read through another filter, the same mark may end a little later: half a dot on.
  const double frameSamples = static_cast<double>(workingFactor_) * channelFactor_;
  const double margin = reader_->timing().ready() ? 0.5 * reader_->timing().unit() : 0;
  return static_cast<std::int64_t>(
      std::ceil((static_cast<double>(lastWrittenSample_) + filterDelaySamples_) / frameSamples +
                reader_->filterDelay() - 1 + margin));
}

std::int64_t RobustCwDecoder::sampleOfFrame(double frame) const {
  const double frameSamples = static_cast<double>(workingFactor_) * channelFactor_;
  const double s =
      (frame + 1) * frameSamples - filterDelaySamples_ - reader_->filterDelay() * frameSamples;
  return std::max<std::int64_t>(0, static_cast<std::int64_t>(std::llround(s)));
}

void RobustCwDecoder::write(const DecodedSymbol& s) {
  if (s.symbol == DecodedSymbol::kWordGap) {
    listener_.wordGap(s.start);
  } else {
    listener_.character(trie_.text(s.symbol), s.start, s.end);
    listener_.characterMargin(s.margin);
    lastWrittenSample_ = s.end;
  }
}

void RobustCwDecoder::drainEvents() {
  SequenceDecoder& sequence = reader_->sequence();
  if (discarding_) {
    sequence.take();
    return;
  }
  for (const DecodedSymbol& s : sequence.decided()) {
    DecodedSymbol inSamples = s;
    inSamples.start = sampleOfFrame(static_cast<double>(s.start));
    inSamples.end = sampleOfFrame(static_cast<double>(s.end));
    if (holding() && held_.size() == kHeldSymbols) stopHolding();
    if (holding())
      held_.push_back(inSamples);
    else
      write(inSamples);
  }
  sequence.take();
  const double wpm = reader_->timing().wpm();
  if (wpm > 0 && std::abs(wpm - reportedSpeed_) >= 0.5) {
    reportedSpeed_ = wpm;
    listener_.speed(wpm);
  }
  // The key state is told as it happens, not again for the past read on a lock or replay.
  if (!replaying_ && !catchingUp_ && reader_->keyDown() != reportedDown_) {
    reportedDown_ = reader_->keyDown();
    const double snr = reader_->levels().snr();
    listener_.key(reportedDown_, snr > 0 ? 10 * std::log10(snr) : -99, samples_);
  }
}

void RobustCwDecoder::lock(double hz, std::int64_t replayFrom, bool forgetTiming) {
  // The same tone again (a speed set mid-signal) keeps its levels: a short stretch read again
  // would not teach them afresh before its first marks.
  const bool sameTone = tunedHz_ > 0 && hz == tunedHz_;
  tunedHz_ = hz;
  mixer_->setFrequency(hz);
  mixer_->reset();
  channelCoarse_->reset();
  channelWide_->reset();
  channelNarrow_->reset();
  reader_->reset(!forgetTiming || reader_->timing().held(), sameTone);
  rereadPending_ = false;
  held_.clear();  // read again from the last written character on, or the other tone's
  retunes_.clear();
  // Frames are counted on the working samples, so that a replay keeps their times.
  const std::int64_t oldest =
      std::max<std::int64_t>(0, workingCount_ - static_cast<std::int64_t>(workingRing_.size()));
  std::int64_t first = std::clamp(replayFrom, oldest, workingCount_);
  first = (first + channelFactor_ - 1) / channelFactor_ * channelFactor_;
  frameCount_ = first / channelFactor_;
  lockFrame_ = frameCount_;
  if (std::abs(hz - reportedPitch_) >= 1) {
    reportedPitch_ = hz;
    listener_.pitch(hz);
  }
  // With the speed already known (held, or learnt from the station before), a first pass only
  // teaches the levels, and its text is read again with them.
  const bool twoPasses = reader_->timing().ready() && !replaying_;
  discarding_ = twoPasses;
  catchingUp_ = true;
  const auto size = static_cast<std::int64_t>(workingRing_.size());
  for (std::int64_t i = first; i < workingCount_; ++i) {
    feedChannel(workingRing_[static_cast<std::size_t>(i % size)]);
  }
  discarding_ = false;
  catchingUp_ = false;
  if (twoPasses) replayFrames();
}

void RobustCwDecoder::onSpectrum() {
  const double bin = search_->binHz();
  const ToneCandidate best = search_->best(searchLow(), searchHigh());
  if (search_->spectra() < kLeastSpectra) return;
  if (tunedHz_ <= 0) {
    if (best.score < kAcquireScore) {
      pendingCount_ = 0;
      return;
    }
    if (pendingCount_ > 0 && std::abs(best.hz - pendingHz_) <= 1.5 * bin) {
      ++pendingCount_;
    } else {
      pendingCount_ = 1;
    }
    pendingHz_ = best.hz;
    if (pendingCount_ >= kAcquireSpectra) {
      pendingCount_ = 0;
      probationEnd_ = workingCount_ + std::llround(kProbationSeconds * workingRate_);
      lock(best.hz, 0, true);
    }
    return;
  }
  if (userTuned_) return;
  const bool onProbation = probationEnd_ > 0;
  if (onProbation && workingCount_ >= probationEnd_) {
    endProbation();
    return;
  }
  const bool outside = tunedHz_ < searchLow() - bin || tunedHz_ > searchHigh() + bin;
  const double here = search_->scoreAt(tunedHz_);
  const double ratio = onProbation ? kProbationTakeOverRatio : kTakeOverRatio;
  const bool stronger = best.score >= kAcquireScore && best.score > ratio * here &&
                        std::abs(best.hz - tunedHz_) > 2 * bin;
  strongerCount_ = stronger || outside ? strongerCount_ + 1 : 0;
  const int needed = outside ? 1
                     : onProbation
                         ? kAcquireSpectra
                         : static_cast<int>(kTakeOverSeconds / search_->secondsPerSpectrum());
  if (strongerCount_ >= needed && best.score >= kAcquireScore) {
    strongerCount_ = 0;
    giveUpReread();  // what this tone's probation let through stays
    const std::int64_t from = (lastWrittenSample_ / workingFactor_);
    lock(best.hz, from, true);
  }
}

void RobustCwDecoder::endProbation() {
  probationEnd_ = 0;
  releaseHeld();
}

void RobustCwDecoder::releaseHeld() {
  if (holding()) return;
  for (const DecodedSymbol& s : held_) write(s);
  held_.clear();
}

void RobustCwDecoder::giveUpReread() {
  rereadPending_ = false;
  releaseHeld();
}

void RobustCwDecoder::stopHolding() {
  probationEnd_ = 0;
  giveUpReread();
}

void RobustCwDecoder::finish() {
  if (!error_.empty()) return;
  // A short transmission can end before it holds the marks the speed waits for: the speed is
  // learnt from those that came, and they are read.
  if (tunedHz_ > 0 && reader_->seedNow()) {
    readWithLearntSpeed();
  } else if (rereadPending_ && reader_->carrier().locked()) {
    readAgainCoherently();
  }
  stopHolding();
  reader_->finish();
  drainEvents();
}

void RobustCwDecoder::tune(double hz) {
  if (!error_.empty()) return;
  hz = std::clamp(hz, options_.lowestHz, options_.highestHz);
  userTuned_ = true;
  stopHolding();
  lock(hz, workingCount_, false);
}

void RobustCwDecoder::limitSearch(double centreHz, double halfWidthHz) {
  limitCentre_ = centreHz;
  limitHalfWidth_ = std::max(0.0, halfWidthHz);
  userTuned_ = false;
}

void RobustCwDecoder::setNarrowFilter(bool on) {
  if (narrow_ == on || !error_.empty()) return;
  narrow_ = on;
  (on ? channelNarrow_ : channelWide_)->reset();
}

void RobustCwDecoder::restartSpeed() {
  if (!error_.empty()) return;
  giveUpReread();
  reader_->reset(false);
  reportedSpeed_ = 0;
}

void RobustCwDecoder::holdSpeed(bool on) {
  if (!error_.empty()) return;
  reader_->timing().hold(on);
}

void RobustCwDecoder::setSpeed(double wpm) {
  if (!error_.empty()) return;
  reader_->timing().setWpm(wpm);
  giveUpReread();
  if (tunedHz_ > 0) {
    // Mid-signal: what is not written out yet is read again at the new speed, as on a takeover.
    lock(tunedHz_, lastWrittenSample_ / workingFactor_, false);
  } else {
    reader_->reset(true);
  }
}

void RobustCwDecoder::setWordGapScale(double scale) {
  if (!error_.empty()) return;
  reader_->setWordGapScale(std::isfinite(scale) ? std::max(scale, 0.0) : 1.0);
}

}  // namespace sv::robust
