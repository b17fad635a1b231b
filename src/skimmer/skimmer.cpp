#include "skimmer/skimmer.h"

#include <algorithm>
#include <cmath>

namespace sv::skimmer {
namespace {

constexpr int kLowestRate = 8000;
constexpr int kHighestRate = 192000;
// The working rate is at least this many times the band's top.
constexpr double kWorkingOverTop = 2.5;
// A new channel first reads this much of the past: the station's first characters, sent
// before the finder was sure of it.
constexpr double kCatchUpSeconds = 3;
// A keyed tone on this many spectra in a row, at least this strong, opens a channel.
constexpr int kOpenAfterSpectra = 3;
constexpr double kOpenScore = 6;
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
  const int factor =
      std::max(1, static_cast<int>(sampleRate / (kWorkingOverTop * options.highestHz)));
  return {std::unique_ptr<Skimmer>(new Skimmer(sampleRate, listener, options, factor)), ""};
}

Skimmer::Skimmer(int sampleRate, SkimmerListener& listener, SkimmerOptions options,
                 int workingFactor)
    : listener_(listener),
      options_(options),
      sampleRate_(sampleRate),
      workingFactor_(workingFactor),
      workingRate_(static_cast<double>(sampleRate) / workingFactor) {
  double frontDelay = 0;
  if (workingFactor_ > 1) {
    const double pass = options_.highestHz, stop = workingRate_ - pass;
    front_ = std::make_unique<robust::RealDecimator>(
        workingFactor_, robust::DesignLowPass(robust::TapsForTransition((stop - pass) / sampleRate),
                                              (pass + stop) / 2 / sampleRate));
    frontDelay = front_->delay();
  }
  finder_ = std::make_unique<BandFinder>(workingRate_, options_.lowestHz, options_.highestHz);
  for (int i = 0; i < options_.maxChannels; ++i)
    channels_.push_back(
        std::make_unique<SkimChannel>(workingRate_, workingFactor_, frontDelay, listener_));
  ring_.assign(static_cast<std::size_t>(kCatchUpSeconds * workingRate_), 0.0f);
  recentPower_.assign(
      static_cast<std::size_t>(std::ceil(kFloorSeconds / finder_->secondsPerSpectrum())), 0.0);
  watched_.reserve(kWatched);
  cooling_.reserve(static_cast<std::size_t>(options_.maxChannels) * 4);
  reset();
}

Skimmer::~Skimmer() = default;

void Skimmer::reset() {
  if (front_) front_->reset();
  finder_->reset();
  for (auto& c : channels_)
    if (c->active()) c->stop(samples_);
  std::fill(ring_.begin(), ring_.end(), 0.0f);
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
  for (float x : samples) {
    ++samples_;
    if (!std::isfinite(x)) x = 0;
    float working = x;
    if (front_ && !front_->push(x, working)) continue;
    onWorkingSample(working);
  }
}

void Skimmer::onWorkingSample(float x) {
  ring_[static_cast<std::size_t>(working_ % static_cast<std::int64_t>(ring_.size()))] = x;
  ++working_;
  for (auto& c : channels_)
    if (c->active()) c->push(x);
  blockEnergy_ += static_cast<double>(x) * x;
  ++blockSamples_;
  if (finder_->push(x)) onSpectrum();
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
  for (auto& c : channels_) c->finish();
}

bool Skimmer::owned(double hz) const {
  return std::any_of(channels_.begin(), channels_.end(), [hz](const auto& c) {
    return c->active() && std::abs((c->found() ? c->pitchHz() : c->startHz()) - hz) < kOwnHz;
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
  for (const robust::ToneCandidate& c : finder_->candidates()) {
    if (c.score < kOpenScore) break;  // strongest first
    if (!owned(c.hz) && !coolingDown(c.hz)) watch(c);
  }
  std::erase_if(watched_, [](const Watched& w) { return !w.now; });
}

void Skimmer::watch(const robust::ToneCandidate& c) {
  const double near = 1.5 * finder_->binHz();
  auto w = std::find_if(watched_.begin(), watched_.end(),
                        [&](const Watched& x) { return std::abs(x.hz - c.hz) < near; });
  if (w == watched_.end()) {
    if (watched_.size() == kWatched) return;
    watched_.push_back({c.hz, c.score, 0, false});
    w = watched_.end() - 1;
  }
  if (w->now) return;  // two peaks in one place: the first, stronger, counts
  w->now = true;
  w->hz = c.hz;
  w->score = c.score;
  if (++w->seen >= kOpenAfterSpectra) {
    open(c);
    w->now = false;
  }
}

void Skimmer::open(const robust::ToneCandidate& c) {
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
  const auto past = std::min<std::int64_t>(working_, static_cast<std::int64_t>(ring_.size()));
  SkimChannel& channel = **slot;
  channel.start(nextId_++, c.hz, working_ - past);
  for (std::int64_t k = working_ - past; k < working_; ++k)
    channel.push(ring_[static_cast<std::size_t>(k % static_cast<std::int64_t>(ring_.size()))]);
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
    bool narrow = false;
    for (auto& b : channels_) {
      if (b.get() == a.get() || !b->active()) continue;
      const double apart = std::abs(a->pitchHz() - b->pitchHz());
      if (apart < kSameStationHz && a->id() > b->id()) {
        a->stop(samples_);
        break;
      }
      narrow = narrow || apart < kNarrowBelowHz;
    }
    if (a->active()) a->setNarrowFilter(narrow);
  }
}

}  // namespace sv::skimmer
