// The frames since the channel last locked, the last seconds of them, with the steps the
// channel's tuning made meanwhile (a frame after a step holds the tone that much lower). A
// reading run again over them starts from the oldest frame kept.
#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>

#include "robust_cw/ring.h"

namespace sv::robust {

struct Retune {
  std::int64_t frame;  // the step was made after this frame
  double hz;
};

class FrameHistory {
 public:
  FrameHistory(std::size_t frames, std::size_t retunes);

  // The channel locked: its frames are counted on from `firstFrame`, and those before
  // `firstKept` (while its filter fills) are not kept.
  void start(std::int64_t firstFrame, std::int64_t firstKept);
  // The next frame; false when it is not kept.
  bool push(std::complex<float> z);
  void retuned(double hz);
  void reset() { start(0, 0); }

  // Frames counted since the start, by frame number: the next frame's number.
  std::int64_t end() const { return end_; }
  std::int64_t lockFrame() const { return lockFrame_; }
  // How often it was started: the frames by number are others since.
  std::int64_t starts() const { return starts_; }
  // The oldest frame still kept.
  std::int64_t oldest() const;
  std::complex<float> at(std::int64_t frame) const { return frames_.at(frame); }

  // The steps since the lock, newest first: `retune(0)` is the last.
  std::size_t retunes() const;
  const Retune& retune(std::size_t newest) const {
    return retunes_.at(retuneCount_ - 1 - static_cast<std::int64_t>(newest));
  }

 private:
  Ring<std::complex<float>> frames_;
  Ring<Retune> retunes_;
  std::int64_t retuneCount_ = 0;
  std::int64_t end_ = 0;
  std::int64_t lockFrame_ = 0;
  std::int64_t firstKept_ = 0;
  std::int64_t starts_ = 0;
};

}  // namespace sv::robust
