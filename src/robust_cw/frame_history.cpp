/*
 * Numbers frames and tuning steps with counters that run on past the rings' capacity, and works
 * out from them what is still held.
 */
#include "robust_cw/frame_history.h"

#include <algorithm>

namespace sv::robust {

FrameHistory::FrameHistory(std::size_t frames, std::size_t retunes)
    : frames_(frames), retunes_(retunes, Retune{0, 0}) {}

void FrameHistory::start(std::int64_t firstFrame, std::int64_t firstKept) {
  end_ = firstFrame;
  lockFrame_ = firstFrame;
  firstKept_ = firstKept;
  // The rings keep their old entries; only the counts put them out of reach.
  retuneCount_ = 0;
  ++starts_;
}

bool FrameHistory::push(std::complex<float> z) {
  const std::int64_t frame = end_++;
  if (frame < firstKept_) return false;
  frames_.at(frame) = z;
  return true;
}

void FrameHistory::retuned(double hz) {
  // Dated by the last frame pushed, so that frame must be pushed first.
  retunes_.at(retuneCount_++) = {end_ - 1, hz};
}

std::int64_t FrameHistory::oldest() const {
  // With room for 1000 frames, end_ 1500 and firstKept_ 20 give 500; a result not below end_ means
  // none is kept yet.
  return std::max(firstKept_, end_ - static_cast<std::int64_t>(frames_.capacity()));
}

std::size_t FrameHistory::retunes() const {
  return static_cast<std::size_t>(
      std::min<std::int64_t>(retuneCount_, static_cast<std::int64_t>(retunes_.capacity())));
}

}  // namespace sv::robust
