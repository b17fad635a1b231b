#include "skimmer/station_tuner.h"

#include <cmath>
#include <numbers>

namespace sv::skimmer {

StationTuner::StationTuner(const BandChannelizer& band)
    : band_(band),
      // The baseband's bins are as wide as the band's: two hops of audio.
      audioRate_(static_cast<int>(std::lround(band.binHz() * 2 * BandChannelizer::kAudioPerHop))),
      signal_(2 * BandChannelizer::kAudioPerHop),
      audio_(BandChannelizer::kAudioPerHop) {}

void StationTuner::tune(double hz) {
  bin_ = static_cast<int>(std::lround(hz / band_.binHz()));
  // The station lies hz - bin x binHz above the bin, in the baseband as in the band.
  const double upHz = kAudioHz - (hz - bin_ * band_.binHz());
  const double step = 2 * std::numbers::pi * upHz / (band_.binHz() * signal_.size());
  upStep_ = {std::cos(step), std::sin(step)};
  up_ = {1, 0};
  sinceExact_ = 0;
}

std::span<const float> StationTuner::process(std::int64_t hop) {
  const std::span<const std::complex<float>> band = band_.spectrum(hop);
  const std::span<const std::complex<float>> lowPass = band_.lowPass();
  const int last = static_cast<int>(band.size()) - 1;
  const int size = signal_.size();
  // Each hop's block starts a hop later, half a block: moving the band down by bin_ bins turns
  // the phase of the block's start by pi for each, which an odd count flips.
  const bool flip = (bin_ & 1) != 0 && (hop & 1) != 0;
  const float scale = (flip ? -1.0f : 1.0f) / static_cast<float>(band_.size());
  std::complex<float>* bins = signal_.bins();
  for (int offset = -BandChannelizer::kReach; offset <= BandChannelizer::kReach; ++offset) {
    // A real signal's bins below zero and above half the rate are the mirrors of those within.
    const int b = bin_ + offset;
    const std::complex<float> x = b < 0 ? std::conj(band[static_cast<std::size_t>(-b)])
                                  : b > last
                                      ? std::conj(band[static_cast<std::size_t>(2 * last - b)])
                                      : band[static_cast<std::size_t>(b)];
    bins[(offset + size) % size] =
        x * lowPass[static_cast<std::size_t>(offset + BandChannelizer::kReach)] * scale;
  }
  signal_.transform();
  // Of the block, only the newer half is the filter's whole output (overlap-save).
  const std::complex<float>* z = signal_.output() + size / 2;
  for (int n = 0; n < BandChannelizer::kAudioPerHop; ++n) {
    if (++sinceExact_ == 4096) {  // the phasor's length drifts with rounding
      up_ /= std::abs(up_);
      sinceExact_ = 0;
    }
    audio_[static_cast<std::size_t>(n)] =
        static_cast<float>(z[n].real() * up_.real() - z[n].imag() * up_.imag());
    // Written out: std::complex multiplication checks for infinities on every call.
    up_ = {up_.real() * upStep_.real() - up_.imag() * upStep_.imag(),
           up_.real() * upStep_.imag() + up_.imag() * upStep_.real()};
  }
  return audio_;
}

}  // namespace sv::skimmer
