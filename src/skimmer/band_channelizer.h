// The band's signal cut into spectra for the station tuners (an overlap-save filter bank): every
// hop, FFTW's spectrum of the last two hops of working samples, of which the newer half is new.
// One transform of the band serves every station: a tuner takes the few bins around its
// station, weighs them by the channel's low-pass and transforms only those back, at a few
// kilohertz. The spectra of the last seconds are kept, so that a station found late reads its
// first characters too.
#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "robust_cw/real_spectrum.h"

namespace sv::skimmer {

class BandChannelizer {
 public:
  // Samples of a tuner's audio per hop, and the bins either side of a station it takes.
  static constexpr int kAudioPerHop = 200;
  static constexpr int kReach = kAudioPerHop / 2;

  // A working rate of 8000 Hz and up; keeps the spectra that hold the last `keepSeconds`
  // before any working sample.
  BandChannelizer(int workingRate, double keepSeconds);

  // Working samples per sample of a tuner's audio: the audio comes at about 4000 Hz.
  int factor() const { return factor_; }
  int hop() const { return factor_ * kAudioPerHop; }
  int size() const { return 2 * hop(); }
  double binHz() const { return static_cast<double>(workingRate_) / size(); }
  // The channel's low-pass, bin k from a station at lowPass()[kReach + k], for |k| <= kReach.
  std::span<const std::complex<float>> lowPass() const { return lowPass_; }
  // Its delay in working samples.
  double delay() const { return delay_; }

  // Takes working samples until a hop is complete or the samples end; returns how many it
  // took. Allocates nothing.
  std::size_t process(std::span<const float> working);
  // Whether the last process() completed a hop.
  bool newHop() const { return newHop_; }
  void reset();

  // Hops completed since the start; hop h's new samples are working samples h x hop() on.
  std::int64_t hops() const { return hops_; }
  // How many hops' spectra are kept, and the oldest of them.
  std::int64_t keptHops() const { return keptHops_; }
  std::int64_t oldestKept() const;
  // Bins 0 to size() / 2 of a kept hop's spectrum.
  std::span<const std::complex<float>> spectrum(std::int64_t hop) const;

 private:
  int workingRate_;
  int factor_;
  double delay_;
  robust::RealSpectrum spectrum_;  // its input holds the last two hops, oldest first
  std::vector<std::complex<float>> lowPass_;
  std::vector<std::complex<float>> kept_;  // the last spectra, hop by hop in a ring
  std::int64_t keptHops_;
  int filled_ = 0;  // new samples of the hop in progress
  std::int64_t hops_ = 0;
  bool newHop_ = false;
};

}  // namespace sv::skimmer
