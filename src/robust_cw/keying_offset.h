// How far from the channel's tuning a tone keys in a stretch of frames: the mean phase step
// between frames that stand well above the noise, as the noise of a quiet stretch before them
// shows it. An answer a few tens of hertz off the old station's pitch is heard through its
// channel, but the old tuning's matched sum, coherent over most of a dot, cancels it.
#pragma once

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

// The offset in hertz, or none while too few frames stand above the noise.
std::optional<double> KeyingOffset(const FrameHistory& frames, const KeyingOffsetInput& in);

}  // namespace sv::robust
