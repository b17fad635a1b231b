#include "skimmer/skim_channel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sv::skimmer {
namespace {

// The channel's own rate (about) and the pitch its decoder hears the station at.
constexpr double kChannelRate = 4000;
constexpr double kAudioHz = 1000;
// What the channel passes around the station (the decoder's own filter does the rest), and
// where it stops: the channel's audio then holds the station's neighbours up to kStopHz on
// both sides of kAudioHz and nothing of what lies further, nor of its own mirror image.
constexpr double kPassHz = 250;
constexpr double kStopHz = 750;
// The coarse stage brings a wide band's working rate down to about this first, cheaply: a
// steep filter is affordable only at a low rate.
constexpr double kCoarseRate = 12000;
// The decoder searches only this close to the station: a QSO's other side within it is the
// same channel; a station further off has a channel of its own.
constexpr double kSearchHalfWidthHz = 28;
// How far beyond that the tuning follows a station's drift.
constexpr double kFollowBeyondHz = 5;
// A key-down after the key was up this long starts an over, perhaps the other side's: its speed
// is learnt anew.
constexpr double kTurnSeconds = 1.5;
// A channel is a station once it has read this many characters: noise, a crash or a
// neighbour's leakage reads a stray one or two. They are held back until then.
constexpr long kConfirmingCharacters = 4;
// A mark of 0.8 dot is the decoder's matched sum: its noise bandwidth against 500 Hz.
constexpr double kSumDots = 0.8;

}  // namespace

SkimChannel::SkimChannel(double workingRate, int inputFactor, double frontDelay,
                         SkimmerListener& listener)
    : listener_(listener),
      workingRate_(workingRate),
      inputFactor_(inputFactor),
      frontDelay_(frontDelay),
      coarseFactor_(std::max(1, static_cast<int>(workingRate / kCoarseRate))),
      mixer_(workingRate) {
  using robust::DesignLowPass, robust::TapsForTransition;
  const double coarseRate = workingRate / coarseFactor_;
  if (coarseFactor_ > 1) {
    const double stop = coarseRate - kStopHz;  // its aliases fall beyond the final stop band
    coarse_ = std::make_unique<robust::ComplexDecimator>(
        coarseFactor_, DesignLowPass(TapsForTransition((stop - kPassHz) / workingRate),
                                     (stop + kPassHz) / 2 / workingRate));
    delay_ = coarse_->delay();
  }
  const int finalFactor = std::max(1, static_cast<int>(coarseRate / kChannelRate));
  factor_ = coarseFactor_ * finalFactor;
  channelRate_ = std::round(workingRate / factor_);
  decimator_ = std::make_unique<robust::ComplexDecimator>(
      finalFactor, DesignLowPass(TapsForTransition((kStopHz - kPassHz) / coarseRate),
                                 (kStopHz + kPassHz) / 2 / coarseRate));
  delay_ += decimator_->delay() * coarseFactor_;
  const double step = 2 * std::numbers::pi * kAudioHz / channelRate_;
  upStep_ = {std::cos(step), std::sin(step)};
  robust::RobustCwListener& decoded = *this;
  // The channel's rate is one the decoder takes (4000 Hz and up), so it is always built.
  decoder_ = robust::MakeRobustCwDecoder(static_cast<int>(channelRate_), decoded).take();
  // Its neighbours have channels of their own: the tuning follows no tone beyond its range.
  decoder_->limitSearch(kAudioHz, kSearchHalfWidthHz, kFollowBeyondHz);
}

SkimChannel::~SkimChannel() = default;

void SkimChannel::start(int id, double pitchHz, std::int64_t firstSample) {
  id_ = id;
  found_ = false;
  startHz_ = pitchHz_ = pitchHz;
  firstSample_ = lastHeard_ = firstSample;
  mixer_.reset();
  mixer_.setFrequency(pitchHz);
  if (coarse_) coarse_->reset();
  decimator_->reset();
  up_ = {1, 0};
  sinceExact_ = 0;
  channelSamples_ = 0;
  decoder_->reset();
  decoder_->setNarrowFilter(false);
  calls_.reset();
  lastKeyUp_ = 0;
  keyDown_ = false;
  wpm_ = 0;
  lastEnd_ = 0;
  reportedSnr_ = markSnr_ = -99;
  heldCount_ = 0;
  for (Word& w : callsTold_) w.clear();
}

void SkimChannel::toAudio(std::complex<float> z) {
  if (++sinceExact_ == 4096) {  // the phasor's length drifts with rounding
    up_ /= std::abs(up_);
    sinceExact_ = 0;
  }
  const float x = static_cast<float>(z.real() * up_.real() - z.imag() * up_.imag());
  up_ *= upStep_;
  ++channelSamples_;
  decoder_->process({&x, 1});
}

std::int64_t SkimChannel::inputSample(std::int64_t channelSample) const {
  const double working =
      static_cast<double>(firstSample_) + static_cast<double>(channelSample) * factor_ - delay_;
  return std::max<std::int64_t>(0, std::llround(working * inputFactor_ - frontDelay_));
}

void SkimChannel::finish() {
  if (!active()) return;
  decoder_->finish();
  endWord(inputSample(channelSamples_));
}

void SkimChannel::stop(std::int64_t sample) {
  if (found_) listener_.stationGone(id_, sample);
  id_ = -1;
  found_ = false;
}

void SkimChannel::character(std::string_view text, std::int64_t startSample,
                            std::int64_t endSample) {
  lastHeard_ = firstSample_ + endSample * factor_;
  lastEnd_ = endSample;
  lastText_ = text;
  if (found_) {
    listener_.character(id_, text, inputSample(startSample), inputSample(endSample));
    tellSnr();
    return;
  }
  if (heldCount_ < held_.size()) held_[heldCount_++] = {text, startSample, endSample, 0, false};
}

void SkimChannel::characterMargin(double margin) {
  if (found_) {
    calls_.character(lastText_, margin);
    return;
  }
  if (heldCount_ > 0) held_[heldCount_ - 1].margin = margin;
  const auto characters = std::count_if(held_.begin(), held_.begin() + heldCount_,
                                        [](const Held& h) { return !h.wordGap; });
  if (characters >= kConfirmingCharacters || heldCount_ == held_.size()) confirm();
}

void SkimChannel::confirm() {
  found_ = true;
  listener_.stationFound(id_, pitchHz_, inputSample(held_[0].start));
  if (wpm_ > 0) listener_.speed(id_, wpm_);
  for (std::size_t i = 0; i < heldCount_; ++i) {
    const Held& h = held_[i];
    if (h.wordGap) {
      wordGap(h.start);
    } else {
      listener_.character(id_, h.text, inputSample(h.start), inputSample(h.end));
      calls_.character(h.text, h.margin);
    }
  }
  heldCount_ = 0;
  tellSnr();
}

void SkimChannel::endWord(std::int64_t sample) {
  const std::optional<HeardCall> heard = calls_.endWord();
  if (!heard) return;
  const std::string_view call = heard->call.text();
  if (std::any_of(callsTold_.begin(), callsTold_.end(),
                  [call](const Word& w) { return w.text() == call; }))
    return;
  callsTold_[callsToldPos_] = heard->call;
  callsToldPos_ = (callsToldPos_ + 1) % kCallsKept;
  listener_.callHeard(id_, call, heard->context, sample);
}

void SkimChannel::wordGap(std::int64_t sample) {
  if (!found_) {
    if (heldCount_ > 0 && heldCount_ < held_.size())
      held_[heldCount_++] = {{}, sample, sample, 0, true};
    return;
  }
  listener_.wordGap(id_, inputSample(sample));
  endWord(inputSample(sample));
}

void SkimChannel::pitch(double hz) {
  pitchHz_ = startHz_ + (hz - kAudioHz);
  if (found_) listener_.pitch(id_, pitchHz_);
}

void SkimChannel::speed(double wpm) {
  wpm_ = wpm;
  if (found_) listener_.speed(id_, wpm);
}

void SkimChannel::key(bool down, double snrDb, std::int64_t sample) {
  if (down && !keyDown_ && lastKeyUp_ > 0 &&
      static_cast<double>(sample - lastKeyUp_) > kTurnSeconds * channelRate_) {
    decoder_->restartSpeed();
  }
  keyDown_ = down;
  if (!down) lastKeyUp_ = sample;
  // Told with the next character: a key-down in the silence after the station stopped reads
  // the noise, and no character follows it.
  if (down && wpm_ > 0) markSnr_ = snrDb + 10 * std::log10(1 / (500 * kSumDots * 1.2 / wpm_));
}

void SkimChannel::tellSnr() {
  if (markSnr_ > -90 && std::abs(markSnr_ - reportedSnr_) >= 1) {
    reportedSnr_ = markSnr_;
    listener_.snr(id_, markSnr_);
  }
}

}  // namespace sv::skimmer
