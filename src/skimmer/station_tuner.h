// One station's share of the band: from each of the band's spectra, the bins around the station
// weighed by the channel's low-pass and transformed back (FFTW) to the station's baseband at
// about 4000 Hz, then moved up so that the station sounds at a fixed audio pitch, as real audio
// for a decoder of its own.
#pragma once

#include <complex>
#include <cstdint>
#include <span>
#include <vector>

#include "robust_cw/real_spectrum.h"
#include "skimmer/band_channelizer.h"

namespace sv::skimmer {

class StationTuner {
 public:
  // The pitch at which the station is heard in the audio.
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
  // The audio of a kept hop, a view valid until the next call. Allocates nothing.
  std::span<const float> process(std::int64_t hop);

 private:
  const BandChannelizer& band_;
  int audioRate_;
  int bin_ = 0;  // the band's bin nearest the station
  // Up from the bin to kAudioHz, and the rest of the way from the bin to the station.
  std::complex<double> up_{1, 0}, upStep_{1, 0};
  int sinceExact_ = 0;
  robust::ComplexSignal signal_;
  std::vector<float> audio_;
};

}  // namespace sv::skimmer
