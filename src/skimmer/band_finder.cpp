#include "skimmer/band_finder.h"

#include <algorithm>
#include <cmath>

namespace sv::skimmer {
namespace {

// A bin's keyedness over the noise (see ToneSearch): noise scores about 1.
constexpr double kLeastScore = 3;
// A peak within this distance of one this many times stronger is its shadow.
constexpr double kShadowHz = 120;
constexpr double kShadowRatio = 40;
constexpr std::size_t kMostCandidates = 512;

}  // namespace

BandFinder::BandFinder(double sampleRate, double lowHz, double highHz)
    : search_(sampleRate, lowHz, highHz), lowHz_(lowHz), highHz_(highHz) {
  scores_.assign(static_cast<std::size_t>(highHz / search_.binHz()) + 3, 0.0);
  candidates_.reserve(kMostCandidates);
}

void BandFinder::reset() {
  search_.reset();
  candidates_.clear();
}

bool BandFinder::rank() {
  candidates_.clear();
  const double bin = search_.binHz();
  const int first = static_cast<int>(std::ceil(lowHz_ / bin)) + 1;
  const int last = static_cast<int>(std::floor(highHz_ / bin)) - 1;
  for (int b = first - 1; b <= last + 1; ++b) scores_[static_cast<std::size_t>(b)] = search_.scoreAt(b * bin);
  for (int b = first; b <= last && candidates_.size() < kMostCandidates; ++b) {
    const double s = scores_[static_cast<std::size_t>(b)];
    if (s < kLeastScore || s < scores_[static_cast<std::size_t>(b - 1)] ||
        s <= scores_[static_cast<std::size_t>(b + 1)])
      continue;
    candidates_.push_back(search_.best((b - 0.5) * bin, (b + 0.5) * bin));
  }
  std::sort(candidates_.begin(), candidates_.end(),
            [](const robust::ToneCandidate& a, const robust::ToneCandidate& b) {
              return a.score > b.score;
            });
  // Strongest first: each peak is checked against the stronger ones kept before it.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < candidates_.size(); ++i) {
    const robust::ToneCandidate& c = candidates_[i];
    const bool shadow = std::any_of(candidates_.begin(), candidates_.begin() + kept,
                                    [&c](const robust::ToneCandidate& s) {
                                      return std::abs(s.hz - c.hz) < kShadowHz &&
                                             s.score > kShadowRatio * c.score;
                                    });
    if (!shadow) candidates_[kept++] = c;
  }
  candidates_.resize(kept);
  return true;
}

}  // namespace sv::skimmer
