// Keeps the channel on the tone as it drifts. Until the carrier's phase holds, the tone's phase
// step over a few frames, in frames sure to hold a mark less that in frames sure to hold noise,
// tells its offset; once the phase-locked loop of the carrier's phase holds, its frequency is
// followed instead, far below the level at which the steps can be trusted.
#pragma once

#include <complex>
#include <optional>

namespace sv::robust {

// The running means of the phase step in key-down and in key-up frames.
class PhaseSteps {
 public:
  // Frames the step spans: a step over several frames measures a small offset more precisely
  // than one from frame to frame, and still leaves +-30 Hz unambiguous.
  static constexpr int kFrames = 8;

  // A frame's step from `before` (kFrames earlier) to `after`, in a sum judged key down or up.
  void observe(std::complex<float> after, std::complex<float> before, bool down);
  void reset();
  // The mean step over key-down frames less that over key-up ones; zero until both means have
  // seen enough frames since the last reset.
  std::complex<double> step() const;

 private:
  std::complex<double> down_{}, up_{};
  // How far each mean has filled since the reset: what it would be of a constant 1.
  double weightDown_ = 0, weightUp_ = 0;
};

// What the tracker sees of the reading, at one of its steps.
struct TrackingInput {
  double tunedHz = 0;
  bool phaseLocked = false;
  double loopOffsetHz = 0;  // what is left of the offset as the carrier's loop follows it
  double snr = 0;           // the mark's, in the matched bandwidth
  std::complex<double> phaseStep{};
  double framesPerSecond = 0;
  // The tuning stays within reachHz of the searched range, and within the decoder's band.
  double searchLowHz = 0, searchHighHz = 0, reachHz = 0;
  double lowestHz = 0, highestHz = 0;
};

// The channel's new tuning, or none when this step has nothing to go by.
std::optional<double> NextTuning(const TrackingInput& in);

}  // namespace sv::robust
