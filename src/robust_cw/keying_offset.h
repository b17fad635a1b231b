// How far from the channel's tuning a tone keys in a stretch of frames: the mean phase step
// between frames that stand well above the noise, as the noise of a quiet stretch before them
// shows it. An answer a few tens of hertz off the old station's pitch is heard through its
// channel, but the old tuning's matched sum, coherent over most of a dot, cancels it.
#pragma once

#include <complex>
#include <cstdint>
#include <optional>

#include "robust_cw/frame_history.h"

namespace sv::robust {

struct KeyingOffsetInput {
  std::int64_t quietFrom = 0;  // a stretch without keying: the noise
  std::int64_t keyedFrom = 0;  // the stretch that may hold keying, to the newest frame
  double framesPerSecond = 0;
  int leastFrames = 0;  // frames above the noise that the estimate needs
};

// Asked after every spectrum of a pause, with the same stretches and only newer frames: it keeps
// the sums of its last answer and adds only the frames that came since, which makes the same
// sums as adding them all up afresh.
class KeyingOffset {
 public:
  // The offset in hertz, or none while too few frames stand above the noise.
  std::optional<double> estimate(const FrameHistory& frames, const KeyingOffsetInput& in);

 private:
  // What the sums were taken over: the stretches, the history's start, the frames in by then,
  // the frames added.
  std::int64_t quietFrom_ = -1, keyedFrom_ = -1, starts_ = -1, quietTo_ = 0, addedTo_ = 0;
  double least_ = 0;  // the power of a frame that holds the tone
  std::complex<double> steps_{};
  int strong_ = 0;
};

}  // namespace sv::robust
