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

std::optional<double> KeyingOffset(const FrameHistory& frames, const KeyingOffsetInput& in) {
  const std::int64_t quietFrom = std::max(in.quietFrom, frames.oldest());
  if (in.keyedFrom - quietFrom < 2 * kStep || in.framesPerSecond <= 0) return std::nullopt;
  double noise = 0;
  for (std::int64_t f = quietFrom; f < in.keyedFrom; ++f) noise += std::norm(frames.at(f));
  noise /= static_cast<double>(in.keyedFrom - quietFrom);
  const double least = kAboveNoise * noise;
  std::complex<double> steps{};
  int strong = 0;
  for (std::int64_t f = std::max(in.keyedFrom, quietFrom + kStep); f < frames.end(); ++f) {
    const std::complex<double> now(frames.at(f)), before(frames.at(f - kStep));
    if (std::norm(now) < least || std::norm(before) < least) continue;
    steps += now * std::conj(before);
    ++strong;
  }
  if (strong < in.leastFrames || std::abs(steps) <= 0) return std::nullopt;
  return std::arg(steps) * in.framesPerSecond / (2 * std::numbers::pi * kStep);
}

}  // namespace sv::robust
