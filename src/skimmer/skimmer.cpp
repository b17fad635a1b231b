#include "skimmer/skimmer.h"

#include <algorithm>
#include <cmath>

namespace sv::skimmer {
namespace {

constexpr int kLowestRate = 8000;
constexpr int kHighestRate = 192000;
// The working rate is at least this many times the band's top, and a multiple of the rate the
// channels' decoders take, so that every channel's audio is at that rate exactly; it is never
// above the input's.
constexpr double kWorkingOverTop = 2.5;
constexpr int kWorkingStep = 4000;
constexpr int kLeastWorkingRate = 8000;
// Input samples the front end takes at a time.
constexpr std::size_t kInputBlock = 1024;
// A new channel first reads this much of the past: the station's first characters, sent
// before the finder was sure of it. But not back beyond a spectrum on which a neighbour within
// the channel's hearing keyed while the station's own score stood low (below kQuietScore, or
// below a share of the score that opened the channel): the station had not started, the
// channel would hear only the neighbour's leakage, and its decoder would lock onto that and
// learn the neighbour's speed. The past then starts a lead before that spectrum, for a first
// mark too weak to raise the score by itself.
constexpr double kCatchUpSeconds = 3;
constexpr double kRiseShare = 1.0 / 8;
constexpr double kQuietScore = 3;
constexpr double kLeadSeconds = 0.5;
constexpr double kHearHz = 70;
// A keyed tone on this many spectra in a row, at least this strong, opens a channel.
constexpr int kOpenAfterSpectra = 3;
constexpr double kOpenScore = 6;
// So does a fainter one on many more: a weak station between stronger ones (their keying fills
// the bins around it and lifts the noise level its score is taken over) scores 4 to 6 for as
// long as it sends, where noise reaches that on a spectrum or two, never in the same place.
constexpr int kSteadyOpenAfterSpectra = 24;
constexpr double kSteadyOpenScore = 4;
// But beside a station this many times stronger such a tone is its keying's sidebands.
constexpr double kOutshineRatio = 20;
constexpr double kOutshineHz = 120;
// The first spectra after a start hold too few to tell keying from noise.
constexpr int kWarmSpectra = 8;
// A channel owns the band this close to its station: a QSO's other side stays in it.
constexpr double kOwnHz = 30;
// A channel that has read nothing for this long, where the finder no longer sees keying, is no
// station; its pitch rests a while, unless a far stronger tone keys there.
constexpr double kNoStationSeconds = 10;
constexpr double kCoolSeconds = 15;
constexpr double kCoolingRatio = 3;
// Two channels this close listen to the same station: the younger goes.
constexpr double kSameStationHz = 12;
// A neighbour this close needs the narrow filter.
constexpr double kNarrowBelowHz = 90;
// When every channel is taken, a new tone must be this many times stronger than the weakest.
constexpr double kReplaceRatio = 2;
constexpr std::size_t kWatched = 256;
// A spectrum with less than this share of the band's usual power is a quiet band; the finder's
// statistics take this long to settle after it.
constexpr double kQuietShare = 0.1;
constexpr double kQuietSeconds = 6;
constexpr double kFloorSeconds = 10;

}  // namespace

Skimmer::Made Skimmer::Create(int sampleRate, SkimmerListener& listener, SkimmerOptions options) {
  if (sampleRate < kLowestRate || sampleRate > kHighestRate)
    return {nullptr, "sample rate must be between 8000 and 192000 Hz"};
  if (options.maxChannels < 1 || options.maxChannels > 256)
    return {nullptr, "channels must be between 1 and 256"};
  if (!(options.goneAfterSeconds > 0))
    return {nullptr, "the silence before a station goes must be positive"};
  const double top = 0.45 * sampleRate;
  if (options.highestHz == 0) options.highestHz = top;
  if (!(options.lowestHz >= 50) || !(options.highestHz <= top) ||
      !(options.highestHz - options.lowestHz >= 100))
    return {nullptr, "the band must lie between 50 Hz and " + std::to_string(std::lround(top)) +
                         " Hz and be at least 100 Hz wide"};
  const int steps = static_cast<int>(std::ceil(kWorkingOverTop * options.highestHz / kWorkingStep));
  const int workingRate =
      std::min(sampleRate, std::max(kLeastWorkingRate, steps * kWorkingStep));
  // Its pass band, 0.4 of the working rate, holds the band.
  auto front = robust::FrontEnd::Make(sampleRate, workingRate);
  if (!front.ok()) return {nullptr, front.error()};
  return {std::unique_ptr<Skimmer>(
              new Skimmer(sampleRate, listener, options, std::move(front).take())),
          ""};
}

Skimmer::Skimmer(int sampleRate, SkimmerListener& listener, SkimmerOptions options,
                 robust::FrontEnd front)
    : listener_(listener),
      options_(options),
      sampleRate_(sampleRate),
      workingRate_(front.workingRate()),
      front_(std::move(front)),
      frontOut_(front_.outputCapacity(kInputBlock)) {
  finder_ = std::make_unique<BandFinder>(front_.workingRate(), options_.lowestHz,
                                         options_.highestHz, kCatchUpSeconds);
  band_ = std::make_unique<BandChannelizer>(front_.workingRate(), kCatchUpSeconds);
  channelPast_.assign(static_cast<std::size_t>(band_->keptHops()) * BandChannelizer::kAudioPerHop,
                      0.0f);
  for (int i = 0; i < options_.maxChannels; ++i)
    channels_.push_back(
        std::make_unique<SkimChannel>(*band_, sampleRate / workingRate_, listener_, channelPast_));
  recentPower_.assign(
      static_cast<std::size_t>(std::ceil(kFloorSeconds / finder_->secondsPerSpectrum())), 0.0);
  watched_.reserve(kWatched);
  cooling_.reserve(static_cast<std::size_t>(options_.maxChannels) * 4);
  reset();
}

Skimmer::~Skimmer() = default;

void Skimmer::reset() {
  front_.reset();
  finder_->reset();
  band_->reset();
  for (auto& c : channels_)
    if (c->active()) c->stop(samples_);
  working_ = samples_ = 0;
  blockEnergy_ = 0;
  std::fill(recentPower_.begin(), recentPower_.end(), 0.0);
  recentPos_ = 0;
  blockSamples_ = quietUntil_ = 0;
  watched_.clear();
  cooling_.clear();
}

int Skimmer::activeChannels() const {
  return static_cast<int>(
      std::count_if(channels_.begin(), channels_.end(), [](const auto& c) { return c->active(); }));
}

void Skimmer::process(std::span<const float> samples) {
  for (std::size_t at = 0; at < samples.size(); at += kInputBlock) {
    const auto block = samples.subspan(at, std::min(kInputBlock, samples.size() - at));
    samples_ += static_cast<std::int64_t>(block.size());
    onWorking({frontOut_.data(), front_.process(block, frontOut_)});
  }
}

// The working signal in hops of the band's spectra. Each hop goes to the open channels before
// the finder sees its samples: a channel the finder opens then reads every hop kept, the newest
// too, and each hop once.
void Skimmer::onWorking(std::span<const float> working) {
  while (!working.empty()) {
    const std::size_t taken = band_->process(working);
    if (band_->newHop())
      for (auto& c : channels_)
        if (c->active()) c->process(band_->hops() - 1);
    onFinderPiece(working.first(taken));
    working = working.subspan(taken);
  }
}

void Skimmer::onFinderPiece(std::span<const float> working) {
  while (!working.empty()) {
    const std::size_t taken = finder_->process(working);
    for (float x : working.first(taken)) blockEnergy_ += static_cast<double>(x) * x;
    working_ += static_cast<std::int64_t>(taken);
    blockSamples_ += static_cast<std::int64_t>(taken);
    working = working.subspan(taken);
    if (finder_->newSpectrum()) onSpectrum();
  }
}

void Skimmer::watchQuiet() {
  const double power = blockEnergy_ / static_cast<double>(std::max<std::int64_t>(1, blockSamples_));
  blockEnergy_ = 0;
  blockSamples_ = 0;
  // The floor is the quietest spectrum of the last seconds: the noise, which a strong
  // station's key-up leaves as it is.
  const double floor = *std::min_element(recentPower_.begin(), recentPower_.end());
  if (floor > 0 && power < kQuietShare * floor)
    quietUntil_ = working_ + static_cast<std::int64_t>(kQuietSeconds * workingRate_);
  recentPower_[recentPos_] = power;
  recentPos_ = (recentPos_ + 1) % recentPower_.size();
}

void Skimmer::finish() {
  // What the front end holds back comes out in pieces of the room its output has.
  const std::size_t flushed = front_.flush(frontOut_);
  onWorking({frontOut_.data(), flushed});
  for (auto& c : channels_) c->finish();
}

bool Skimmer::owned(double hz) const {
  return std::any_of(channels_.begin(), channels_.end(), [hz](const auto& c) {
    return c->active() && std::abs((c->found() ? c->pitchHz() : c->startHz()) - hz) < kOwnHz;
  });
}

bool Skimmer::outshone(const robust::ToneFinder::Candidate& c) const {
  return std::any_of(channels_.begin(), channels_.end(), [this, &c](const auto& ch) {
    return ch->active() && std::abs(ch->pitchHz() - c.hz) < kOutshineHz &&
           finder_->scoreAt(ch->pitchHz()) > kOutshineRatio * c.score;
  });
}

bool Skimmer::coolingDown(double hz) const {
  return std::any_of(cooling_.begin(), cooling_.end(), [this, hz](const Cooling& c) {
    return c.until > working_ && std::abs(c.hz - hz) < kOwnHz &&
           finder_->scoreAt(hz) < kCoolingRatio * c.score;
  });
}

void Skimmer::onSpectrum() {
  watchQuiet();
  sweep();
  if (finder_->spectra() < kWarmSpectra || working_ < quietUntil_) return;
  for (Watched& w : watched_) w.now = false;
  for (const robust::ToneFinder::Candidate& c : finder_->candidates()) {
    if (c.score < kSteadyOpenScore) break;  // strongest first
    if (!owned(c.hz) && !coolingDown(c.hz) && (c.score >= kOpenScore || !outshone(c))) watch(c);
  }
  std::erase_if(watched_, [](const Watched& w) { return !w.now; });
}

void Skimmer::watch(const robust::ToneFinder::Candidate& c) {
  const double near = 1.5 * finder_->binHz();
  auto w = std::find_if(watched_.begin(), watched_.end(),
                        [&](const Watched& x) { return std::abs(x.hz - c.hz) < near; });
  if (w == watched_.end()) {
    if (watched_.size() == kWatched) return;
    watched_.push_back({c.hz, c.score, 0, 0, false});
    w = watched_.end() - 1;
  }
  if (w->now) return;  // two peaks in one place: the first, stronger, counts
  w->now = true;
  w->hz = c.hz;
  w->score = c.score;
  w->seen = c.score >= kOpenScore ? w->seen + 1 : 0;
  ++w->seenSteady;
  if (w->seen >= kOpenAfterSpectra || w->seenSteady >= kSteadyOpenAfterSpectra) {
    open(c);
    w->now = false;
  }
}

void Skimmer::open(const robust::ToneFinder::Candidate& c) {
  auto slot = std::find_if(channels_.begin(), channels_.end(),
                           [](const auto& ch) { return !ch->active(); });
  if (slot == channels_.end()) {
    slot =
        std::min_element(channels_.begin(), channels_.end(), [this](const auto& a, const auto& b) {
          return finder_->scoreAt(a->pitchHz()) < finder_->scoreAt(b->pitchHz());
        });
    if (c.score < kReplaceRatio * finder_->scoreAt((*slot)->pitchHz())) return;
    (*slot)->stop(samples_);
  }
  SkimChannel& channel = **slot;
  const double alone = finder_->aloneFor(c.hz, std::max(kQuietScore, kRiseShare * c.score),
                                         kQuietScore, kSameStationHz, kHearHz);
  const auto past = std::min({working_, static_cast<std::int64_t>(kCatchUpSeconds * workingRate_),
                              static_cast<std::int64_t>((alone + kLeadSeconds) * workingRate_)});
  const std::int64_t firstHop = std::max(band_->oldestKept(), (working_ - past) / band_->hop());
  // The channel looks for a carrier beside its station over every hop kept.
  channel.start(nextId_++, c.hz, firstHop, working_ - past, band_->oldestKept(), band_->hops());
  // The past is read through the filter the neighbours call for, or their keying, heard
  // through the wide one, would be what the channel learns first.
  channel.setNarrowFilter(hasNeighbour(c.hz, &channel));
  for (std::int64_t hop = firstHop; hop < band_->hops(); ++hop) channel.process(hop);
}

void Skimmer::sweep() {
  const auto noStation = static_cast<std::int64_t>(kNoStationSeconds * workingRate_);
  const auto gone = static_cast<std::int64_t>(options_.goneAfterSeconds * workingRate_);
  std::erase_if(cooling_, [this](const Cooling& c) { return c.until <= working_; });
  for (auto& c : channels_) {
    if (!c->active()) continue;
    const std::int64_t silent = working_ - c->lastHeard();
    if (!c->found() && silent > noStation && finder_->scoreAt(c->startHz()) < kOpenScore) {
      if (cooling_.size() < cooling_.capacity())
        cooling_.push_back({c->startHz(), finder_->scoreAt(c->startHz()),
                            working_ + static_cast<std::int64_t>(kCoolSeconds * workingRate_)});
      c->stop(samples_);
    } else if (c->found() && silent > gone) {
      c->stop(samples_);
    }
  }
  // Two channels drawn to one station: the older keeps it.
  for (auto& a : channels_) {
    if (!a->active()) continue;
    for (auto& b : channels_) {
      if (b.get() == a.get() || !b->active()) continue;
      const double apart = std::abs(a->pitchHz() - b->pitchHz());
      if (apart < kSameStationHz && a->id() > b->id()) {
        a->stop(samples_);
        break;
      }
    }
  }
  for (auto& a : channels_)
    if (a->active()) a->setNarrowFilter(hasNeighbour(a->pitchHz(), a.get()));
}

bool Skimmer::hasNeighbour(double hz, const SkimChannel* self) const {
  return std::any_of(channels_.begin(), channels_.end(), [hz, self](const auto& c) {
    return c.get() != self && c->active() && std::abs(c->pitchHz() - hz) < kNarrowBelowHz;
  });
}

}  // namespace sv::skimmer
