#include "robust_cw/contrary_stretch.h"

#include <algorithm>

namespace sv::robust {

ContrarySearch::ContrarySearch(int longestStretch)
    : sums_(static_cast<std::size_t>(2 * std::max(1, longestStretch) + 2)) {
  reset();
}

void ContrarySearch::setTimes(int frames, int edge) {
  // The sums reach back over the stretch and two edges.
  const int most = static_cast<int>(sums_.size()) / 2 - 1;
  frames_ = std::clamp(frames, 1, most);
  edge_ = std::clamp(edge, 0, most / 2);
}

void ContrarySearch::reset() {
  count_ = 0;
  lastFrame_ = 0;
  sum_ = 0;
  sums_[0] = 0;
  beginRun(false, 1);
}

double ContrarySearch::sumThrough(std::int64_t count) const {
  return sums_[static_cast<std::size_t>(count) % sums_.size()];
}

void ContrarySearch::push(std::int64_t frame, double llr) {
  ++count_;
  lastFrame_ = frame;
  sum_ += llr;
  sums_[static_cast<std::size_t>(count_) % sums_.size()] = sum_;
  // The stretch that ends an edge before the newest frame known to be in the run.
  const std::int64_t last = count_ - 2 * edge_;
  const std::int64_t first = last - frames_ + 1;
  if (first < runStart_ + edge_) return;
  const double before = sumThrough(first - 1);
  const double through = sumThrough(last);
  const double against = down_ ? before - through : through - before;
  if (bestEnd_ == bestStart_ || against > best_) {
    best_ = against;
    bestStart_ = first;
    bestEnd_ = last + 1;
    bestBefore_ = before;
    bestThrough_ = through;
  }
}

void ContrarySearch::beginRun(bool down, std::int64_t start) {
  down_ = down;
  runStart_ = count_ == 0 ? 1 : countOf(start);
  runBase_ = sumThrough(runStart_ - 1);
  best_ = 0;
  bestStart_ = bestEnd_ = runStart_;
  bestBefore_ = bestThrough_ = runBase_;
}

ContraryStretch ContrarySearch::stretch(std::int64_t end, double correlation) const {
  if (bestEnd_ == bestStart_) return {};
  const double sign = down_ ? 1 : -1;  // the sums lean towards key down
  const double runEnd = sumThrough(countOf(end) - 1);
  return {frameOf(bestStart_), frameOf(bestEnd_), best_ / correlation,
          sign * (bestBefore_ - runBase_) / correlation,
          sign * (runEnd - bestThrough_) / correlation};
}

}  // namespace sv::robust
