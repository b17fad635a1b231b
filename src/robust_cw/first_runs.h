// The key runs read before the speed is known, and the first timing learnt from them. Blips of
// noise before the signal, or inside it, would spoil the clusters: a mark with far less evidence
// per frame than the typical one is taken for part of the gap around it.
#pragma once

#include <cstdint>
#include <vector>

#include "robust_cw/sequence_decoder.h"
#include "robust_cw/timing_model.h"

namespace sv::robust {

class FirstRuns {
 public:
  FirstRuns();

  // A run ended; the key-up time before the first mark is no gap and is left out.
  void add(const KeyRun& run);
  void clear() { runs_.clear(); }
  bool empty() const { return runs_.empty(); }

  // Seeds `timing` from the runs so far if they hold `marksNeeded` marks; true when it did.
  bool seed(TimingModel& timing, int marksNeeded);
  // How badly the durations of the last seed fit the timing learnt from them.
  double misfit() const { return misfit_; }
  // How badly the same durations fit another timing.
  double misfitOf(const TimingModel& timing) const { return timing.misfit(durations_); }
  // Where the signal of the last seed starts: its first mark with a fair share of the typical
  // mark's evidence per frame.
  std::int64_t signalStart() const { return signalStart_; }

 private:
  // The typical mark's evidence per frame; 0 when there is no mark to go by.
  double typicalEvidence();

  std::vector<KeyRun> runs_;
  std::vector<Duration> durations_;
  std::vector<double> evidence_;
  double misfit_ = 0;
  std::int64_t signalStart_;
};

}  // namespace sv::robust
