#include "robust_cw/first_runs.h"

#include <algorithm>
#include <limits>

namespace sv::robust {
namespace {

// Durations kept for the first timing estimate.
constexpr std::size_t kFirstRuns = 128;
constexpr double kLeastEvidenceToLearn = 4;
// A first mark with less than this share of the typical one's evidence per frame is taken for
// noise; the signal starts with the first mark that holds kSignalStartShare of the strongest's.
constexpr double kLeastShareOfTypical = 0.1;
constexpr double kSignalStartShare = 0.1;
// The text read once the speed is known starts at the first mark that holds this share of the
// typical mark's evidence per frame: the weaker ones before it are blips of noise. The share is
// low because the first real mark was judged by levels still learning the signal.
constexpr double kTextStartShare = 0.2;

double Density(const KeyRun& r) {
  return r.evidence / std::max(1.0, r.frames());
}

}  // namespace

FirstRuns::FirstRuns() : signalStart_(std::numeric_limits<std::int64_t>::min()) {
  runs_.reserve(kFirstRuns);
  durations_.reserve(kFirstRuns);
  evidence_.reserve(kFirstRuns);
}

void FirstRuns::add(const KeyRun& run) {
  if (runs_.empty() && !run.mark) return;
  if (runs_.size() < kFirstRuns) runs_.push_back(run);
}

double FirstRuns::typicalEvidence() {
  // The typical mark is the median of those the detector is fairly sure of, which a few crashes
  // hardly move; before the signal starts blips can outnumber its marks, so only the marks from
  // the first strong one on count for it (per frame, since a dash far above the noise holds ten
  // times a dot's evidence).
  double strongest = 0;
  for (const KeyRun& r : runs_) {
    if (r.mark) strongest = std::max(strongest, Density(r));
  }
  evidence_.clear();
  for (const KeyRun& r : runs_) {
    if (!r.mark || r.evidence < kLeastEvidenceToLearn) continue;
    if (evidence_.empty() && Density(r) < kSignalStartShare * strongest) continue;
    evidence_.push_back(Density(r));
  }
  if (evidence_.empty()) return 0;
  const auto middle = evidence_.begin() + evidence_.size() / 2;
  std::nth_element(evidence_.begin(), middle, evidence_.end());
  return *middle;
}

bool FirstRuns::seed(TimingModel& timing, int marksNeeded) {
  const double typical = typicalEvidence();
  if (evidence_.empty()) return false;
  const double least = kLeastShareOfTypical * typical;
  durations_.clear();
  int marks = 0;
  for (const KeyRun& r : runs_) {
    const bool mark = r.mark && r.evidence >= kLeastEvidenceToLearn && Density(r) >= least;
    if (!mark && !durations_.empty() && !durations_.back().mark) {
      durations_.back().frames += r.frames();
    } else if (mark || !durations_.empty()) {
      durations_.push_back({mark, r.frames()});
    }
    marks += mark ? 1 : 0;
  }
  // The gap after the last mark is not over yet.
  if (!durations_.empty() && !durations_.back().mark) durations_.pop_back();
  if (marks < marksNeeded || !timing.seed(durations_)) return false;
  misfit_ = timing.misfit(durations_);
  signalStart_ = std::numeric_limits<std::int64_t>::min();
  for (const KeyRun& r : runs_) {
    if (r.mark && r.evidence >= kLeastEvidenceToLearn && Density(r) >= kTextStartShare * typical) {
      signalStart_ = r.start;
      break;
    }
  }
  return true;
}

}  // namespace sv::robust
