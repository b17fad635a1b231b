// One station's channel: the working-rate signal mixed down by the station's tone, then through
// complex low-pass stages to about 500 frames a second. A coarse stage comes down to about
// 2 kHz, then the wide (passes +-60 Hz, stops +-120 Hz) or the narrow (+-25 Hz, +-70 Hz) final
// stage; only the one in use runs.
// Frame k is taken when working sample k x workingPerFrame() comes in.
#pragma once

#include <complex>
#include <cstddef>
#include <span>
#include <vector>

#include "robust_cw/built.h"
#include "robust_cw/fir_decimator.h"
#include "robust_cw/liquid_dsp.h"

namespace sv::robust {

enum class ChannelFilter { kWide, kNarrow };

class Channel {
 public:
  // Any working rate from 4000 to 384000 Hz.
  static Built<Channel> Make(int workingRate);

  // Frames per second: the working rate over workingPerFrame(), 500 at 8000 Hz and at every
  // multiple of 2000 Hz.
  double frameRate() const { return static_cast<double>(workingRate_) / workingPerFrame(); }
  int workingPerFrame() const { return coarse_.factor() * wide_.factor(); }

  // Moves the oscillator; its phase and the filters run on, so that a steered tone's frames
  // follow on without a step.
  void retune(double hz);
  double tunedHz() const { return tunedHz_; }
  // The final stage taken into use first reads the coarse samples its window reaches back over,
  // so that its frames run on as if it had been in use all along: started empty, it would give
  // nothing for about twice its delay, a hole that breaks a mark in two. Allocates nothing.
  void setFilter(ChannelFilter filter);
  ChannelFilter filter() const { return filter_; }

  // The delay of the filter in use: a step at working sample n shows half way up in the frame
  // taken at working sample n + delayWorking().
  double delayWorking() const { return delayWorking(filter_); }
  double delayWorking(ChannelFilter filter) const;
  double delayFrames() const { return delayWorking() / workingPerFrame(); }

  // Room `frames` needs for one call of process() with `workingCount` samples.
  std::size_t frameCapacity(std::size_t workingCount) const;
  // Working samples in, frames out through the filter in use; returns how many were written.
  // A tone of amplitude A at the tuned frequency gives frames of magnitude A / 2. Allocates
  // nothing.
  std::size_t process(std::span<const float> working, std::span<std::complex<float>> frames);
  // Forgets the signal; the tuning and the filter stay.
  void reset();

 private:
  Channel(int workingRate, int coarseFactor);
  std::size_t processBlock(std::span<const float> working, std::complex<float>* frames);
  FirDecimator& finalStage();

  int workingRate_;
  double tunedHz_ = 0;
  ChannelFilter filter_ = ChannelFilter::kWide;
  Nco nco_;
  FirDecimator coarse_, wide_, narrow_;
  std::vector<std::complex<float>> mixed_;      // mixed samples, a coarse step's worth held over
  std::vector<std::complex<float>> coarseOut_;  // coarse samples, a frame's worth held over
  std::size_t mixedHeld_ = 0, coarseHeld_ = 0;
  // The coarse samples the final stage read last, a ring as long as the longer final stage's
  // window (in whole frames) from recentPos_, the oldest, on; and room for the frames a stage
  // taken into use makes of them.
  std::vector<std::complex<float>> recent_;
  std::size_t recentPos_ = 0;
  std::vector<std::complex<float>> primed_;
};

}  // namespace sv::robust
