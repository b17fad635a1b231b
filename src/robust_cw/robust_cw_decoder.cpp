#include "robust_cw/robust_cw_decoder.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "robust_cw/frequency_tracker.h"

namespace sv::robust {
namespace {

// The working rate: input above it comes down to it, input below it (a skimmer's channel, an
// 8 kHz recording) is worked at its own rate rather than made up to it. The band searched fits
// below two fifths of it, and the channel comes down from it to 500 frames a second in whole
// steps.
constexpr int kWorkingRate = 12000;

int WorkingRate(int sampleRate) {
  return std::min(sampleRate, kWorkingRate);
}
// The channel's coarse stage keeps this much either side of the tone.
constexpr double kChannelReachHz = 150;
// Input samples taken at a time through the front end.
constexpr std::size_t kInputPiece = 1024;
// Seconds kept for a lock that comes after the first characters, and for reading the frames
// since the lock again.
constexpr double kWorkingSeconds = 6;
// Digital silence before the first sound (a recording's lead-in, an input not yet playing): a
// few steps of 16-bit audio at most, its dither included.
constexpr float kSilentLevel = 1.0f / 8192;
// Digital silence this long after the first sound is a clean signal's gap (a dot at 60 WPM).
constexpr double kCleanGapSeconds = 0.02;
constexpr double kFrameSeconds = 12;
// Another keyed tone must be stronger this long to take over a locked one.
constexpr double kTakeOverSeconds = 1.5;
// The first tone found is on probation this long: a stronger one that starts keying meanwhile
// takes over at once, as if it had been found first. The text read during the probation is held
// back until it ends, so that a weaker neighbour keying before the station never reaches it.
constexpr double kProbationSeconds = 2.5;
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
// The noise rises at most this much at once (50 dB): a floor that rises more rose from digital
// silence, which the finder heard but the levels did not.
constexpr double kMostNoiseRise = 1e5;
// Steps of the tuning kept for following the phase back: one every kTrackEvery frames.
constexpr std::size_t kRetunes = 128;
constexpr int kTrackEvery = 100;

RobustCwOptions WithinWorkingRate(RobustCwOptions options, int workingRate) {
  options.highestHz = std::min(options.highestHz, 0.4 * workingRate - kChannelReachHz);
  options.lowestHz = std::clamp(options.lowestHz, 50.0, options.highestHz);
  return options;
}

Acquisition::Settings AcquisitionSettings(const ToneFinder& finder, int workingRate) {
  return {.binHz = finder.binHz(),
          .probationSamples = std::llround(kProbationSeconds * workingRate),
          .takeOverSpectra = static_cast<int>(kTakeOverSeconds / finder.secondsPerSpectrum())};
}

}  // namespace

Built<std::unique_ptr<RobustCwDecoder>> MakeRobustCwDecoder(int sampleRate,
                                                            RobustCwListener& listener,
                                                            RobustCwOptions options) {
  using Made = Built<std::unique_ptr<RobustCwDecoder>>;
  Built<FrontEnd> front = FrontEnd::Make(sampleRate, WorkingRate(sampleRate));
  if (!front.ok()) return Made::failure(front.error());
  const int workingRate = front.piece().workingRate();
  options = WithinWorkingRate(options, workingRate);
  Built<ToneFinder> finder = ToneFinder::Make(workingRate, options.lowestHz, options.highestHz);
  if (!finder.ok()) return Made::failure(finder.error());
  Built<Channel> channel = Channel::Make(workingRate);
  if (!channel.ok()) return Made::failure(channel.error());
  return std::unique_ptr<RobustCwDecoder>(
      new RobustCwDecoder(std::move(front).take(), std::move(finder).take(),
                          std::move(channel).take(), listener, options));
}

RobustCwDecoder::RobustCwDecoder(FrontEnd front, ToneFinder finder, Channel channel,
                                 RobustCwListener& listener, RobustCwOptions options)
    : listener_(listener),
      options_(options),
      front_(std::move(front)),
      finder_(std::move(finder)),
      channel_(std::move(channel)),
      time_(static_cast<double>(front_.inputRate()) / front_.workingRate(),
            channel_.workingPerFrame(), front_.delay()),
      acquisition_(AcquisitionSettings(finder_, front_.workingRate())),
      turns_(TurnSettings(finder_, channel_.frameRate())),
      reading_(channel_.frameRate(), trie_),
      trial_(channel_.frameRate(), trie_),
      frames_(static_cast<std::size_t>(kFrameSeconds * channel_.frameRate()), kRetunes),
      gate_(kHeldSymbols),
      working_(static_cast<std::size_t>(kWorkingSeconds * front_.workingRate())),
      workingOut_(front_.outputCapacity(kInputPiece)),
      replay_(static_cast<std::size_t>(channel_.workingPerFrame())),
      frameOut_(channel_.frameCapacity(replay_.size())) {
  reset();
}

RobustCwDecoder::~RobustCwDecoder() = default;

void RobustCwDecoder::reset() {
  front_.reset();
  finder_.reset();
  channel_.reset();
  channelFill_ = 0;
  time_.setChannelDelay(channel_.delayWorking());
  acquisition_.reset();
  turns_.reset();
  reading_.restart({.timing = reading_.timing().held()});
  frames_.reset();
  gate_.reset();
  working_.fill(0.0f);
  workingCount_ = 0;
  soundFrom_ = -1;
  samples_ = 0;
  tunedHz_ = 0;
  textStart_ = 0;
  speedTrialFrom_ = -1;
  lastWrittenSample_ = 0;
  reportedPitch_ = 0;
  reportedSpeed_ = 0;
  reportedDown_ = false;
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
  for (std::size_t at = 0; at < samples.size(); at += kInputPiece) {
    const std::span<const float> piece =
        samples.subspan(at, std::min(kInputPiece, samples.size() - at));
    samples_ += static_cast<std::int64_t>(piece.size());
    onWorking(std::span(workingOut_).first(front_.process(piece, workingOut_)));
  }
}

void RobustCwDecoder::onWorking(std::span<const float> working) {
  if (soundFrom_ < 0) working = skipLeadingSilence(working);
  // The finder takes the samples up to its next spectrum, the channel the same ones, and only
  // then is the spectrum looked at: a lock starts the channel on the samples kept, up to here.
  while (!working.empty()) {
    const std::size_t taken = std::max<std::size_t>(1, finder_.process(working));
    const std::span<const float> part = working.first(std::min(taken, working.size()));
    keep(part);
    if (finder_.newSpectrum()) onSpectrum();
    working = working.subspan(part.size());
  }
}

// Digital silence before the first sound is kept but not searched: the step from nothing to the
// noise would lift every bin's spread at once, and the finder take the noise for keying.
std::span<const float> RobustCwDecoder::skipLeadingSilence(std::span<const float> working) {
  const auto sound = std::find_if(working.begin(), working.end(),
                                  [](float x) { return std::abs(x) > kSilentLevel; });
  const auto silent = static_cast<std::size_t>(sound - working.begin());
  keep(working.first(silent));
  if (silent < working.size()) soundFrom_ = workingCount_;
  return working.subspan(silent);
}

// The gaps of a clean signal are digital silence; noise, however quiet, never is for long.
bool RobustCwDecoder::heardCleanGap() const {
  const auto least = static_cast<std::int64_t>(kCleanGapSeconds * front_.workingRate());
  const std::int64_t from = std::max<std::int64_t>(
      {soundFrom_, 0, workingCount_ - static_cast<std::int64_t>(working_.capacity())});
  std::int64_t run = 0;
  for (std::int64_t i = from; i < workingCount_; ++i) {
    run = std::abs(working_.at(i)) > kSilentLevel ? 0 : run + 1;
    if (run >= least) return true;
  }
  return false;
}

void RobustCwDecoder::keep(std::span<const float> working) {
  for (const float x : working) working_.at(workingCount_++) = x;
  if (tunedHz_ > 0) feedChannel(working, Delivery::Live);
}

void RobustCwDecoder::feedChannel(std::span<const float> working, Delivery delivery) {
  const int perFrame = channel_.workingPerFrame();
  while (!working.empty()) {
    const std::size_t n =
        std::min(static_cast<std::size_t>(perFrame - channelFill_), working.size());
    const std::size_t made = channel_.process(working.first(n), frameOut_);
    channelFill_ = (channelFill_ + static_cast<int>(n)) % perFrame;
    for (std::size_t k = 0; k < made; ++k) onFrame(frameOut_[k], delivery);
    working = working.subspan(n);
  }
}

void RobustCwDecoder::onFrame(std::complex<float> z, Delivery delivery) {
  // The channel filter fills up after a lock: its first output says nothing about the levels.
  if (!frames_.push(z)) return;
  const std::int64_t frame = frames_.end() - 1;
  reading_.push(z, frame);
  if (reading_.takeSeeded()) {
    readWithLearntSpeed();
    if (acquisition_.onProbation() && reading_.levels().snr() < kRereadBelowSnr) {
      gate_.hold(OutputGate::Reason::Reread);
    } else {
      release(OutputGate::Reason::Reread);
    }
  }
  if (gate_.holding(OutputGate::Reason::Reread)) {
    if (reading_.phaseLocked()) {
      readAgainCoherently();
    } else if (frame - frames_.lockFrame() >= kLatestRereadSeconds * channel_.frameRate()) {
      release(OutputGate::Reason::Reread);
    }
  }
  deliver(delivery);
  if (frame % kTrackEvery == 0) trackFrequency();
}

void RobustCwDecoder::trackFrequency() {
  if (!reading_.timing().ready()) return;
  const std::optional<double> next = NextTuning({.tunedHz = tunedHz_,
                                                 .phaseLocked = reading_.phaseLocked(),
                                                 .loopOffsetHz = reading_.loopOffsetHz(),
                                                 .snr = reading_.levels().snr(),
                                                 .phaseStep = reading_.phaseStep(),
                                                 .framesPerSecond = channel_.frameRate(),
                                                 .searchLowHz = searchLow(),
                                                 .searchHighHz = searchHigh(),
                                                 .reachHz = limitReach_,
                                                 .lowestHz = options_.lowestHz,
                                                 .highestHz = options_.highestHz});
  if (!next) return;
  const double hz = *next;
  reading_.retune(hz - tunedHz_);
  frames_.retuned(hz - tunedHz_);
  tunedHz_ = hz;
  channel_.retune(hz);
  if (std::abs(hz - reportedPitch_) >= 1) {
    reportedPitch_ = hz;
    listener_.pitch(hz);
  }
}

std::int64_t RobustCwDecoder::lastWrittenFrame() const {
  if (lastWrittenSample_ <= 0) return std::numeric_limits<std::int64_t>::min();
  // Read through another filter, the same mark may end a little later: half a dot on.
  const double margin = reading_.timing().ready() ? 0.5 * reading_.timing().unit() : 0;
  return time_.frameAfterSample(lastWrittenSample_, reading_.sumDelay(), margin);
}

void RobustCwDecoder::write(std::span<const DecodedSymbol> symbols) {
  for (const DecodedSymbol& s : symbols) {
    if (s.symbol == DecodedSymbol::kWordGap) {
      listener_.wordGap(s.start);
    } else {
      listener_.character(trie_.text(s.symbol), s.start, s.end);
      listener_.characterMargin(s.margin);
      lastWrittenSample_ = s.end;
    }
  }
}

void RobustCwDecoder::pass(const DecodedSymbol& symbol) {
  // Held back too long, the text is let out: the probation ends with it.
  const bool probation = gate_.holding(OutputGate::Reason::Probation);
  write(gate_.push(symbol));
  if (probation && !gate_.holding(OutputGate::Reason::Probation)) acquisition_.endProbation();
}

void RobustCwDecoder::release(OutputGate::Reason reason) {
  write(gate_.release(reason));
}

void RobustCwDecoder::stopHolding() {
  acquisition_.endProbation();
  write(gate_.releaseAll());
}

void RobustCwDecoder::deliver(Delivery delivery) {
  if (delivery == Delivery::Discard) {
    reading_.dropSymbols();
    return;
  }
  const double sumDelay = reading_.sumDelay();
  for (const DecodedSymbol& s : reading_.symbols()) {
    DecodedSymbol inSamples = s;
    inSamples.start = time_.sampleOfFrame(static_cast<double>(s.start), sumDelay);
    inSamples.end = time_.sampleOfFrame(static_cast<double>(s.end), sumDelay);
    pass(inSamples);
  }
  reading_.dropSymbols();
  const double wpm = reading_.timing().wpm();
  if (wpm > 0 && std::abs(wpm - reportedSpeed_) >= 0.5) {
    reportedSpeed_ = wpm;
    listener_.speed(wpm);
  }
  // The key state is told as it happens, not again for the past read on a lock or a reread.
  if (delivery == Delivery::Live && reading_.keyDown() != reportedDown_) {
    reportedDown_ = reading_.keyDown();
    const double snr = reading_.levels().snr();
    listener_.key(reportedDown_, snr > 0 ? 10 * std::log10(snr) : -99, samples_);
  }
}

void RobustCwDecoder::onSpectrum() {
  // A floor raised over the whole band for longer than a crash lasts is louder noise, whatever
  // the tone does. The reading's levels learn the noise in the gaps: they would read the louder
  // noise as marks, and in it the gaps they learn from are its quietest spells, whose level
  // stays near the old noise. So they are raised with it: the volume turned up raises the
  // mark too, and where only the noise rose (the receiver's audio coming back after the
  // signal) the mark taken too high reads the noise as key up until the mark level follows.
  // A clean recording's floor rises from nothing with every mark after a long gap: its levels
  // know no noise to raise.
  if (finder_.noiseRise() != 1 && tunedHz_ > 0 && reading_.levels().noisy()) {
    reading_.scaleLevels(std::min(finder_.noiseRise(), kMostNoiseRise));
  }
  const double bin = finder_.binHz();
  const ToneFinder::Candidate best = finder_.best(searchLow(), searchHigh());
  const Acquisition::Observation seen{
      .now = workingCount_,
      .spectra = finder_.spectra(),
      .bestHz = best.hz,
      .bestScore = best.score,
      .tunedHz = tunedHz_,
      .tunedScore = tunedHz_ > 0 ? finder_.scoreAt(tunedHz_) : 0,
      .outside = tunedHz_ < searchLow() - bin || tunedHz_ > searchHigh() + bin};
  carryOut(acquisition_.observe(seen));
  watchForTurn();
}

void RobustCwDecoder::carryOut(const Acquisition::Command& command) {
  switch (command.action) {
    case Acquisition::Action::None:
      return;
    case Acquisition::Action::Lock:
      gate_.hold(OutputGate::Reason::Probation);
      lock(command.hz, 0, true);
      return;
    case Acquisition::Action::EndProbation:
      release(OutputGate::Reason::Probation);
      return;
    case Acquisition::Action::TakeOver:
      release(OutputGate::Reason::Reread);  // what this tone's probation let through stays
      lock(command.hz, time_.workingOfSample(lastWrittenSample_), true);
      return;
  }
}

void RobustCwDecoder::finish() {
  // The front end holds the last few milliseconds back until more input comes: they come now.
  onWorking(std::span(workingOut_).first(front_.flush(workingOut_)));
  // A short transmission can end before it holds the marks the speed waits for: the speed is
  // learnt from those that came, and they are read.
  if (tunedHz_ > 0 && reading_.seedNow()) {
    readWithLearntSpeed();
  } else if (gate_.holding(OutputGate::Reason::Reread) && reading_.phaseLocked()) {
    readAgainCoherently();
  }
  stopHolding();
  reading_.finish();
  deliver(Delivery::Live);
}

void RobustCwDecoder::tune(double hz) {
  hz = std::clamp(hz, options_.lowestHz, options_.highestHz);
  stopHolding();
  acquisition_.tune();
  lock(hz, workingCount_, false);
}

void RobustCwDecoder::limitSearch(double centreHz, double halfWidthHz, double reachHz) {
  limitCentre_ = centreHz;
  limitHalfWidth_ = std::max(0.0, halfWidthHz);
  limitReach_ = std::max(0.0, reachHz);
  acquisition_.release();
}

void RobustCwDecoder::setNarrowFilter(bool on) {
  channel_.setFilter(on ? ChannelFilter::kNarrow : ChannelFilter::kWide);
  time_.setChannelDelay(channel_.delayWorking());
}

void RobustCwDecoder::restartSpeed() {
  release(OutputGate::Reason::Reread);
  reading_.restart({});
  reportedSpeed_ = 0;
}

void RobustCwDecoder::holdSpeed(bool on) {
  reading_.holdSpeed(on);
}

void RobustCwDecoder::setSpeed(double wpm) {
  reading_.setWpm(wpm);
  release(OutputGate::Reason::Reread);
  if (tunedHz_ > 0) {
    // Mid-signal: what is not written out yet is read again at the new speed, as on a takeover.
    lock(tunedHz_, time_.workingOfSample(lastWrittenSample_), false);
  } else {
    reading_.restart({.timing = true});
  }
}

void RobustCwDecoder::setWordGapScale(double scale) {
  reading_.setWordGapScale(std::isfinite(scale) ? std::max(scale, 0.0) : 1.0);
}

}  // namespace sv::robust
