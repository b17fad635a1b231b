#include "skimmer/station_tuner.h"

#include <cmath>
#include <complex>

namespace sv::skimmer {

StationTuner::StationTuner(const BandChannelizer& band)
    : band_(band),
      // The audio spectrum's bins are as wide as the band's: two hops of audio.
      audioRate_(static_cast<int>(std::lround(band.binHz() * 2 * BandChannelizer::kAudioPerHop))),
      audioBin_(static_cast<int>(std::lround(kAudioHz / band.binHz()))),
      signal_(2 * BandChannelizer::kAudioPerHop),
      audio_(BandChannelizer::kAudioPerHop) {}

void StationTuner::tune(double hz) {
  bin_ = static_cast<int>(std::lround(hz / band_.binHz()));
}

std::span<const float> StationTuner::process(std::int64_t hop) {
  const std::span<const std::complex<float>> band = band_.spectrum(hop);
  const std::span<const std::complex<float>> lowPass = band_.lowPass();
  const int last = static_cast<int>(band.size()) - 1;
  const int size = signal_.size();
  // Each hop's block starts a hop later, half a block: moving the band by bin_ - audioBin_ bins
  // turns the phase of the block's start by pi for each, which an odd count flips.
  const bool flip = ((bin_ - audioBin_) & 1) != 0 && (hop & 1) != 0;
  // A real signal's bins below zero and above half the rate are the mirrors of those within.
  const float scale = (flip ? -1.0f : 1.0f) / (2.0f * static_cast<float>(band_.size()));
  std::complex<float>* bins = signal_.bins();
  for (int k = 0; k <= size / 2; ++k) {
    const int offset = k - audioBin_;
    const int b = bin_ + offset;
    if (offset < -BandChannelizer::kReach || offset > BandChannelizer::kReach || k == 0 ||
        k == size / 2) {
      bins[k] = 0;
      continue;
    }
    const std::complex<float> x = b < 0 ? std::conj(band[static_cast<std::size_t>(-b)])
                                  : b > last
                                      ? std::conj(band[static_cast<std::size_t>(2 * last - b)])
                                      : band[static_cast<std::size_t>(b)];
    bins[k] = x * lowPass[static_cast<std::size_t>(offset + BandChannelizer::kReach)] * scale;
  }
  signal_.transform();
  // Of the block, only the newer half is the filter's whole output (overlap-save).
  const float* out = signal_.output() + size / 2;
  for (int n = 0; n < BandChannelizer::kAudioPerHop; ++n) audio_[static_cast<std::size_t>(n)] = out[n];
  return audio_;
}

}  // namespace sv::skimmer
