// One station's share of the band: from each of the band's spectra, the bins around the station
// weighed by the channel's low-pass, moved so that the station lands at a fixed audio pitch, and
// transformed back (FFTW) to real audio at about 4000 Hz for a decoder of its own. The station's
// pitch is taken to the nearest bin; the rest, a few hertz at most, stays in the audio.
#pragma once

#include <cstdint>
#include <span>

#include "robust_cw/real_spectrum.h"
#include "skimmer/band_channelizer.h"

namespace sv::skimmer {

class StationTuner {
 public:
  // The pitch at which the bin nearest the station is heard in the audio.
  static constexpr double kAudioHz = 1000;

  explicit StationTuner(const BandChannelizer& band);

  // Working samples per audio sample, and the audio's rate rounded to a whole number of hertz.
  int factor() const { return band_.factor(); }
  int audioRate() const { return audioRate_; }
  // Delay in working samples: a step at working sample n shows half way up in the audio sample
  // that stands for working sample n + delay(). Hop h's audio sample k stands for working sample
  // h x hop + k x factor().
  double delay() const { return band_.delay(); }

  // Listens at `hz` from the next hop on.
  void tune(double hz);
  // The frequency heard at kAudioHz.
  double tunedHz() const { return static_cast<double>(bin_) * band_.binHz(); }
  // The audio of a kept hop, a view valid until the next call. Allocates nothing.
  std::span<const float> process(std::int64_t hop);

 private:
  const BandChannelizer& band_;
  int audioRate_;
  int audioBin_;  // where kAudioHz falls in the audio's spectrum
  int bin_ = 0;   // the station's in the band's
  robust::RealSignal signal_;
  std::vector<float> audio_;
};

}  // namespace sv::skimmer
