/*
 * Keeps one open run and at most one pending change, each with its own sum of ratios. A frame that
 * agrees with the run folds the change back in; one that disagrees extends it until it becomes the
 * open run.
 */
#include "robust_cw/key_segmenter.h"

#include <algorithm>
#include <cmath>

namespace sv::robust {

void KeySegmenter::setTimes(int minimumFrames, double correlation, int dot) {
  minimum_ = std::max(1, minimumFrames);
  correlation_ = std::max(1.0, correlation);
  contrary_.setTimes(dot, minimum_);
}

void KeySegmenter::reset() {
  down_ = false;
  runStart_ = 0;
  runEvidence_ = 0;
  changeStart_ = -1;
  changeEvidence_ = 0;
  last_ = 0;
  contrary_.reset();
}

KeyRun KeySegmenter::current() const {
  // The end is exclusive and takes in a pending change's frames, though their evidence is left out
  // until the change is settled.
  return {down_, runStart_, last_ + 1, std::abs(runEvidence_) / correlation_};
}

std::optional<KeyRun> KeySegmenter::push(std::int64_t frame, double llr) {
  last_ = frame;
  contrary_.push(frame, llr);
  // A ratio of exactly 0 counts as key up.
  const bool wantsDown = llr > 0;
  if (wantsDown == down_) {
    // A change that did not last is part of this run after all.
    runEvidence_ += changeEvidence_ + llr;
    changeStart_ = -1;
    changeEvidence_ = 0;
    return std::nullopt;
  }
  if (changeStart_ < 0) changeStart_ = frame;
  changeEvidence_ += llr;
  // With a minimum of 3 and a change begun at frame 10, frame 12 confirms it: the old run ends
  // before 10 and the new one starts there.
  if (frame - changeStart_ + 1 < minimum_) return std::nullopt;
  const KeyRun ended{down_,
                     runStart_,
                     changeStart_,
                     std::abs(runEvidence_) / correlation_,
                     0,
                     contrary_.stretch(changeStart_, correlation_)};
  down_ = wantsDown;
  runStart_ = changeStart_;
  contrary_.beginRun(down_, runStart_);
  runEvidence_ = changeEvidence_;
  changeStart_ = -1;
  changeEvidence_ = 0;
  return ended;
}

}  // namespace sv::robust
