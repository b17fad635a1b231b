#include "robust_cw/keying_offset.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace sv::robust {
namespace {

// A frame this many times the quiet stretch's mean power holds the tone.
constexpr double kAboveNoise = 8;
// The step spans this many frames: +-125 Hz unambiguous at 500 frames a second, more than the
// channel passes.
constexpr int kStep = 2;

}  // namespace

std::optional<double> KeyingOffset::estimate(const FrameHistory& frames,
                                             const KeyingOffsetInput& in) {
  const std::int64_t quietFrom = std::max(in.quietFrom, frames.oldest());
  if (in.keyedFrom - quietFrom < 2 * kStep || in.framesPerSecond <= 0) return std::nullopt;
  // The quiet stretch's sum holds while it is the same and all of it had come in.
  if (quietFrom != quietFrom_ || in.keyedFrom != keyedFrom_ || frames.starts() != starts_ ||
      keyedFrom_ > quietTo_) {
    quietFrom_ = quietFrom;
    keyedFrom_ = in.keyedFrom;
    starts_ = frames.starts();
    quietTo_ = frames.end();
    double noise = 0;
    for (std::int64_t f = quietFrom; f < in.keyedFrom; ++f) noise += std::norm(frames.at(f));
    noise /= static_cast<double>(in.keyedFrom - quietFrom);
    least_ = kAboveNoise * noise;
    steps_ = {};
    strong_ = 0;
    addedTo_ = std::max(in.keyedFrom, quietFrom + kStep);
  }
  for (; addedTo_ < frames.end(); ++addedTo_) {
    const std::complex<double> now(frames.at(addedTo_)), before(frames.at(addedTo_ - kStep));
    if (std::norm(now) < least_ || std::norm(before) < least_) continue;
    steps_ += now * std::conj(before);
    ++strong_;
  }
  if (strong_ < in.leastFrames || std::abs(steps_) <= 0) return std::nullopt;
  return std::arg(steps_) * in.framesPerSecond / (2 * std::numbers::pi * kStep);
}

}  // namespace sv::robust
