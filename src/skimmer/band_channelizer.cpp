#include "skimmer/band_channelizer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "robust_cw/liquid_dsp.h"

namespace sv::skimmer {
namespace {

// The rate of a tuner's audio, about: the lowest a decoder takes.
constexpr double kAudioRate = 4000;
// What passes around a station (its decoder's own filter does the rest), and where it stops:
// the audio then holds the station's neighbours up to kStopHz on either side and nothing of
// what lies further.
constexpr double kPassHz = 250;
constexpr double kStopHz = 750;
constexpr double kStopDb = 74;

}  // namespace

BandChannelizer::BandChannelizer(int workingRate, double keepSeconds)
    : workingRate_(workingRate),
      factor_(std::max(1, static_cast<int>(workingRate / kAudioRate))),
      delay_(0),
      spectrum_(2 * factor_ * kAudioPerHop),
      lowPass_(2 * kReach + 1),
      // One more than the seconds hold: the hop in progress is not kept yet.
      keptHops_(static_cast<std::int64_t>(std::ceil(keepSeconds * workingRate / hop())) + 1) {
  // The filter's taps, as many as a block's older half can hold (overlap-save), taken to the
  // bins around a station: bin k of a block that starts with the taps.
  const std::vector<float> taps = robust::KaiserLowPass(
      (kStopHz - kPassHz) / workingRate, (kPassHz + kStopHz) / 2 / workingRate, kStopDb);
  delay_ = (static_cast<double>(taps.size()) - 1) / 2;
  for (int k = -kReach; k <= kReach; ++k) {
    std::complex<double> sum = 0;
    for (std::size_t n = 0; n < taps.size(); ++n)
      sum += static_cast<double>(taps[n]) *
             std::polar(1.0, -2 * std::numbers::pi * k * static_cast<double>(n) / size());
    lowPass_[static_cast<std::size_t>(k + kReach)] = std::complex<float>(sum);
  }
  kept_.resize(static_cast<std::size_t>(keptHops_) * static_cast<std::size_t>(size() / 2 + 1));
}

void BandChannelizer::reset() {
  std::fill_n(spectrum_.input(), size(), 0.0f);
  filled_ = 0;
  hops_ = 0;
  newHop_ = false;
}

std::size_t BandChannelizer::process(std::span<const float> working) {
  newHop_ = false;
  float* block = spectrum_.input();
  const std::size_t taken = std::min(working.size(), static_cast<std::size_t>(hop() - filled_));
  std::copy_n(working.begin(), taken, block + hop() + filled_);
  filled_ += static_cast<int>(taken);
  if (filled_ == hop()) {
    spectrum_.transform();
    const auto bins = static_cast<std::size_t>(size() / 2 + 1);
    std::complex<float>* into = kept_.data() + static_cast<std::size_t>(hops_ % keptHops_) * bins;
    for (std::size_t k = 0; k < bins; ++k) into[k] = spectrum_.bin(static_cast<int>(k));
    std::copy_n(block + hop(), hop(), block);
    filled_ = 0;
    ++hops_;
    newHop_ = true;
  }
  return taken;
}

std::int64_t BandChannelizer::oldestKept() const {
  return std::max<std::int64_t>(0, hops_ - keptHops_);
}

std::span<const std::complex<float>> BandChannelizer::spectrum(std::int64_t hop) const {
  const auto bins = static_cast<std::size_t>(size() / 2 + 1);
  return {kept_.data() + static_cast<std::size_t>(hop % keptHops_) * bins, bins};
}

}  // namespace sv::skimmer
