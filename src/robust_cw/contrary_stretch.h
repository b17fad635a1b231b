// Finds, inside each key run, the stretch of about an element's length whose frames speak least
// for the run's key state: where the frames' log-likelihood ratios, summed over the stretch,
// lean furthest the other way. In a weak signal that is where a gap the noise filled in lies
// inside a mark, or a dot too weak to key the segmenter inside a gap; the sequence decoder
// weighs splitting the run there against reading it whole.
#pragma once

#include <cstdint>
#include <vector>

namespace sv::robust {

// A run's contrary stretch, frames [start, end); empty (start == end) where the run is too
// short to hold one. The evidence is in log-likelihood units made independent, as a run's:
// `against` of the stretch against the run's key state (negative where even it leans the run's
// way), `before` and `after` of the parts around it for that state.
struct ContraryStretch {
  std::int64_t start = 0;
  std::int64_t end = 0;
  double against = 0;
  double before = 0;
  double after = 0;
};

class ContrarySearch {
 public:
  // `longestStretch`: the most frames a stretch may be set to span.
  explicit ContrarySearch(int longestStretch);

  // Stretches span `frames` and leave `edge` frames of their run on each side, where the
  // matched sum smears the run's edges. `edge` is also the segmenter's minimum: a frame is known
  // to belong to its run that many frames after it came.
  void setTimes(int frames, int edge);
  void reset();
  // The next frame, `frame` its number, with its log-likelihood ratio of key down.
  void push(std::int64_t frame, double llr);
  // A run in key state `down` began at frame `start`, one of the last `edge` frames pushed.
  void beginRun(bool down, std::int64_t start);
  // The stretch of the run that ends before frame `end`, one of the last `edge` frames pushed;
  // `correlation`: frames over which the ratios are correlated.
  ContraryStretch stretch(std::int64_t end, double correlation) const;

 private:
  // The sum of the ratios up to and including the frame `count` pushed since the reset.
  double sumThrough(std::int64_t count) const;
  std::int64_t countOf(std::int64_t frame) const { return count_ - (lastFrame_ - frame); }
  std::int64_t frameOf(std::int64_t count) const { return lastFrame_ - (count_ - count); }

  std::vector<double> sums_;  // the running sums of the last frames, by count
  int frames_ = 1;
  int edge_ = 0;
  std::int64_t count_ = 0;
  std::int64_t lastFrame_ = 0;
  double sum_ = 0;
  bool down_ = false;
  std::int64_t runStart_ = 1;                 // by count
  double runBase_ = 0;                        // the sum before the run's first frame
  double best_ = 0;                           // the stretch's ratios against the run's state
  std::int64_t bestStart_ = 0, bestEnd_ = 0;  // by count, [start, end)
  double bestBefore_ = 0, bestThrough_ = 0;   // the sums before it and through it
};

}  // namespace sv::robust
