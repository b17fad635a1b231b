// Turns the per-frame log-likelihood ratios into key-down and key-up runs. A change of state
// counts only once it has lasted a minimum time, so a noise spike shorter than that stays
// inside the run around it; the run then starts where the change began. Each run carries the
// stretch of about a dot inside it that speaks least for it, for the sequence decoder to weigh.
#pragma once

#include <cstdint>
#include <optional>

#include "robust_cw/contrary_stretch.h"
#include "robust_cw/sequence_decoder.h"

namespace sv::robust {

class KeySegmenter {
 public:
  // `longestDot`: the most frames a dot may be set to last.
  explicit KeySegmenter(int longestDot) : contrary_(longestDot) {}

  // Frames a change must last; `correlation`: frames over which the ratios are correlated, so
  // that a run's evidence counts independent frames; `dot`: frames of a dot.
  void setTimes(int minimumFrames, double correlation, int dot);
  // One frame's log-likelihood ratio of key down; returns the run that this frame ended, if any.
  std::optional<KeyRun> push(std::int64_t frame, double llr);
  void reset();

  bool keyDown() const { return down_; }
  int minimum() const { return minimum_; }
  // The run in progress, up to the last frame pushed.
  KeyRun current() const;

 private:
  int minimum_ = 2;
  double correlation_ = 1;
  bool down_ = false;
  std::int64_t runStart_ = 0;
  double runEvidence_ = 0;
  std::int64_t changeStart_ = -1;  // first frame of a change not yet confirmed
  double changeEvidence_ = 0;
  std::int64_t last_ = 0;
  ContrarySearch contrary_;
};

}  // namespace sv::robust
