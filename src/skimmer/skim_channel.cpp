#include "skimmer/skim_channel.h"

#include <algorithm>
#include <cmath>

#include "skimmer/steady_carrier.h"

namespace sv::skimmer {
namespace {

// The decoder searches only this close to the station: a QSO's other side within it is the
// same channel; a station further off has a channel of its own.
constexpr double kSearchHalfWidthHz = 28;
// A steady carrier this close to the station and no further is taken out of its audio: nearer,
// it would be the station's own tone; further, the decoder's filter stops it.
constexpr double kCarrierNearestHz = 12;
constexpr double kCarrierFarthestHz = 80;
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

SkimChannel::SkimChannel(const BandChannelizer& band, double inputPerWorking,
                         SkimmerListener& listener, std::span<float> past)
    : listener_(listener),
      inputPerWorking_(inputPerWorking),
      tuner_(band),
      notch_(tuner_.audioRate()),
      past_(past) {
  robust::RobustCwListener& decoded = *this;
  // The tuner's rate is one the decoder takes (4000 Hz and up), so it is always built.
  decoder_ = robust::MakeRobustCwDecoder(tuner_.audioRate(), decoded).take();
  // Its neighbours have channels of their own: the tuning follows no tone beyond its range.
  decoder_->limitSearch(StationTuner::kAudioHz, kSearchHalfWidthHz, kFollowBeyondHz);
}

SkimChannel::~SkimChannel() = default;

void SkimChannel::start(int id, double pitchHz, std::int64_t firstHop, std::int64_t fromSample,
                        std::int64_t oldestHop, std::int64_t endHop) {
  id_ = id;
  found_ = false;
  startHz_ = pitchHz_ = pitchHz;
  tuner_.tune(pitchHz);
  learnCarrier(oldestHop, firstHop, endHop);
  const std::int64_t hopStart = firstHop * tuner_.factor() * BandChannelizer::kAudioPerHop;
  skip_ = std::max<std::int64_t>(0, (fromSample - hopStart) / tuner_.factor());
  firstSample_ = lastHeard_ = hopStart + skip_ * tuner_.factor();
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

void SkimChannel::process(std::int64_t hop) {
  const std::span<const float> tuned = tuner_.process(hop);
  std::copy(tuned.begin(), tuned.end(), audio_.begin());
  std::span<float> audio(audio_.data(), tuned.size());
  notch_.process(audio);
  const auto skipped = std::min(static_cast<std::size_t>(skip_), audio.size());
  audio = audio.subspan(skipped);
  skip_ -= static_cast<std::int64_t>(skipped);
  channelSamples_ += static_cast<std::int64_t>(audio.size());
  decoder_->process(audio);
}

std::size_t SkimChannel::hear(std::int64_t firstHop, std::int64_t endHop) {
  std::size_t filled = 0;
  for (std::int64_t hop = firstHop; hop < endHop; ++hop) {
    const std::span<const float> audio = tuner_.process(hop);
    const std::size_t room = std::min(audio.size(), past_.size() - filled);
    std::copy_n(audio.begin(), room, past_.begin() + static_cast<std::ptrdiff_t>(filled));
    filled += room;
  }
  return filled;
}

void SkimChannel::learnCarrier(std::int64_t oldestHop, std::int64_t firstHop, std::int64_t endHop) {
  notch_.stop();
  const std::optional<double> carrierHz =
      FindSteadyCarrier({past_.data(), hear(oldestHop, endHop)}, tuner_.audioRate(),
                        StationTuner::kAudioHz, kCarrierNearestHz, kCarrierFarthestHz);
  // The audio again from the decoder's first hop, and the carrier's phase in it.
  tuner_.tune(pitchHz_);
  if (!carrierHz) return;
  const std::span<const float> heard(past_.data(), hear(firstHop, endHop));
  tuner_.tune(pitchHz_);
  notch_.start(*carrierHz, LinePhasor(heard, tuner_.audioRate(), *carrierHz));
}

std::int64_t SkimChannel::inputSample(std::int64_t channelSample) const {
  const double working = static_cast<double>(firstSample_) +
                         static_cast<double>(channelSample) * tuner_.factor() - tuner_.delay();
  return std::max<std::int64_t>(0, std::llround(working * inputPerWorking_));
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
  lastHeard_ = firstSample_ + endSample * tuner_.factor();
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
  pitchHz_ = startHz_ + (hz - StationTuner::kAudioHz);
  if (found_) listener_.pitch(id_, pitchHz_);
}

void SkimChannel::speed(double wpm) {
  wpm_ = wpm;
  if (found_) listener_.speed(id_, wpm);
}

void SkimChannel::key(bool down, double snrDb, std::int64_t sample) {
  if (down && !keyDown_ && lastKeyUp_ > 0 &&
      static_cast<double>(sample - lastKeyUp_) > kTurnSeconds * tuner_.audioRate()) {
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
