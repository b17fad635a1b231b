#include "robust_cw/channel.h"

#include <algorithm>
#include <cmath>

#include "robust_cw/sample_rates.h"

namespace sv::robust {
namespace {

// The coarse stage keeps +-150 Hz, room for a tone that drifts before it is steered back.
constexpr double kCoarseRate = 2000;
constexpr double kCoarsePassHz = 150;
constexpr int kFinalFactor = 4;
constexpr double kWidePassHz = 60, kWideStopHz = 120;
constexpr double kNarrowPassHz = 25, kNarrowStopHz = 70;
// The Kaiser window's shape parameter for this stop band is 8.6, that of the window closest to
// the Blackman window these stages were first built with: the same lengths (so the same
// delays), the same pass bands and transitions, and a stop band that falls away below 74 dB
// far from the tone as the Blackman window's does.
constexpr double kStopDb = 86.7;
// Working samples mixed at a time.
constexpr std::size_t kBlock = 512;

std::vector<float> LowPass(double passHz, double stopHz, double rate) {
  return KaiserLowPass((stopHz - passHz) / rate, (passHz + stopHz) / 2 / rate, kStopDb);
}

}  // namespace

Built<Channel> Channel::Make(int workingRate) {
  if (!SampleRateInRange(workingRate))
    return Built<Channel>::failure("working rate must be between 4000 and 384000 Hz");
  return Channel(workingRate, static_cast<int>(std::lround(workingRate / kCoarseRate)));
}

Channel::Channel(int workingRate, int coarseFactor)
    : workingRate_(workingRate),
      coarse_(coarseFactor, LowPass(kCoarsePassHz,
                                    static_cast<double>(workingRate) / coarseFactor - kCoarsePassHz,
                                    workingRate)),
      wide_(kFinalFactor,
            LowPass(kWidePassHz, kWideStopHz, static_cast<double>(workingRate) / coarseFactor)),
      narrow_(kFinalFactor, LowPass(kNarrowPassHz, kNarrowStopHz,
                                    static_cast<double>(workingRate) / coarseFactor)),
      mixed_(kBlock + coarseFactor),
      coarseOut_(kBlock / coarseFactor + 1 + kFinalFactor) {
  const std::size_t frames =
      (std::max(wide_.length(), narrow_.length()) + kFinalFactor - 1) / kFinalFactor;
  recent_.assign(frames * kFinalFactor, {});
  primed_.resize(frames);
}

void Channel::retune(double hz) {
  tunedHz_ = hz;
  nco_.setFrequency(hz / workingRate_);
}

void Channel::setFilter(ChannelFilter filter) {
  if (filter == filter_) return;
  filter_ = filter;
  FirDecimator& stage = finalStage();
  stage.reset();
  // The ring holds whole frames from its oldest on, so it splits at a frame's start.
  const std::size_t older = (recent_.size() - recentPos_) / kFinalFactor;
  stage.process(recent_.data() + recentPos_, older, primed_.data());
  stage.process(recent_.data(), recentPos_ / kFinalFactor, primed_.data());
}

FirDecimator& Channel::finalStage() {
  return filter_ == ChannelFilter::kNarrow ? narrow_ : wide_;
}

double Channel::delayWorking(ChannelFilter filter) const {
  const FirDecimator& final = filter == ChannelFilter::kNarrow ? narrow_ : wide_;
  return coarse_.delay() + final.delay() * coarse_.factor();
}

std::size_t Channel::frameCapacity(std::size_t workingCount) const {
  const auto perFrame = static_cast<std::size_t>(workingPerFrame());
  return (workingCount + perFrame - 1) / perFrame + 1;
}

std::size_t Channel::process(std::span<const float> working,
                             std::span<std::complex<float>> frames) {
  std::size_t written = 0;
  for (std::size_t pos = 0; pos < working.size(); pos += kBlock) {
    const std::size_t n = std::min(kBlock, working.size() - pos);
    written += processBlock(working.subspan(pos, n), frames.data() + written);
  }
  return written;
}

// Mixes the block behind what was held over, takes as many whole coarse steps and then whole
// frames as there are, and holds over the rest.
std::size_t Channel::processBlock(std::span<const float> working, std::complex<float>* frames) {
  nco_.mixDown(working, std::span(mixed_).subspan(mixedHeld_, working.size()));
  const std::size_t mixed = mixedHeld_ + working.size();
  const auto coarseFactor = static_cast<std::size_t>(coarse_.factor());
  const std::size_t coarseMade = mixed / coarseFactor;
  coarse_.process(mixed_.data(), coarseMade, coarseOut_.data() + coarseHeld_);
  mixedHeld_ = mixed - coarseMade * coarseFactor;
  std::copy_n(mixed_.begin() + coarseMade * coarseFactor, mixedHeld_, mixed_.begin());

  const std::size_t coarse = coarseHeld_ + coarseMade;
  const std::size_t made = coarse / kFinalFactor;
  finalStage().process(coarseOut_.data(), made, frames);
  // A block reads fewer coarse samples than the ring holds: at most two pieces.
  for (std::size_t read = 0, left = made * kFinalFactor; left > 0;) {
    const std::size_t piece = std::min(left, recent_.size() - recentPos_);
    std::copy_n(coarseOut_.begin() + static_cast<std::ptrdiff_t>(read), piece,
                recent_.begin() + static_cast<std::ptrdiff_t>(recentPos_));
    recentPos_ = (recentPos_ + piece) % recent_.size();
    read += piece;
    left -= piece;
  }
  coarseHeld_ = coarse - made * kFinalFactor;
  std::copy_n(coarseOut_.begin() + made * kFinalFactor, coarseHeld_, coarseOut_.begin());
  return made;
}

void Channel::reset() {
  nco_.reset();
  coarse_.reset();
  wide_.reset();
  narrow_.reset();
  std::fill(recent_.begin(), recent_.end(), std::complex<float>{});
  recentPos_ = 0;
  mixedHeld_ = 0;
  coarseHeld_ = 0;
}

}  // namespace sv::robust
