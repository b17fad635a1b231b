#include "skimmer/band_finder.h"

#include <algorithm>
#include <cmath>

namespace sv::skimmer {
namespace {

// A bin's keyedness over the noise (see ToneFinder): noise scores about 1.
constexpr double kLeastScore = 3;
// A peak within this distance of one this many times stronger is its shadow.
constexpr double kShadowHz = 120;
constexpr double kShadowRatio = 40;
constexpr std::size_t kMostCandidates = 512;
// The tone search weighs every bin against one noise level for the whole band, but a
// receiver's filter shapes the noise: far from its pass band the noise is tens of decibels
// down, and across a wide band every bin of the pass band would look keyed. So each bin's
// score is taken over the noise's score around it, this far either side, refreshed every few
// bins. On a crowded band (a pile-up, a strong station's keying sidebands) the stations fill
// half the bins around a weak one, and their median would sink its score below the threshold:
// so the level is a low quantile of the scores around (for noise alone, which scores evenly,
// 0.85 of their median). But on the skirt of the receiver's filter that quantile lies on the
// quiet side, far below the noise at the bin, where the median is the noise at the bin: so the
// level is at least a share of the median.
constexpr double kLocalHz = 150;
constexpr int kLocalStride = 4;
constexpr double kLocalQuantile = 0.2;
constexpr double kNoiseQuantileShare = 0.85;
constexpr double kLeastMedianShare = 0.6;
// Where the noise lies far below the pass band's (beyond a receiver's filter, where only the
// converter's floor is left), a strong station's faint leakage would stand far over it: the
// local level is taken no lower than this share of the level the loudest tenth of the band
// reaches.
constexpr double kLeastLocalShare = 0.1;
constexpr double kLoudShare = 0.9;

}  // namespace

BandFinder::BandFinder(int workingRate, double lowHz, double highHz, double historySeconds)
    // Its own ranking of peaks is not used: the scores are taken over the local level first.
    : search_(robust::ToneFinder::Make(workingRate, lowHz, highHz, 1).take()),
      lowHz_(lowHz),
      highHz_(highHz) {
  scores_.assign(static_cast<std::size_t>(highHz / search_.binHz()) + 3, 0.0);
  historyRows_ = std::max<std::size_t>(
      1, static_cast<std::size_t>(std::ceil(historySeconds / search_.secondsPerSpectrum())));
  history_.assign(historyRows_ * scores_.size(), 0.0f);
  local_.assign(scores_.size(), 0.0);
  levels_.reserve(scores_.size());
  window_.reserve(static_cast<std::size_t>(2 * kLocalHz / search_.binHz()) + 2);
  candidates_.reserve(kMostCandidates);
}

void BandFinder::reset() {
  search_.reset();
  candidates_.clear();
  historyPos_ = historyFilled_ = 0;
}

double BandFinder::aloneFor(double hz, double ownQuiet, double quiet, double apartHz,
                            double hearHz) const {
  const double bin = search_.binHz();
  const auto at = [&](std::size_t back, double f) {
    const auto b = static_cast<std::size_t>(std::max(0L, std::lround(f / bin)));
    const std::size_t row = (historyPos_ + historyRows_ - back) % historyRows_;
    return b < scores_.size() ? history_[row * scores_.size() + b] : 0.0f;
  };
  std::size_t back = 0;
  for (; back < historyFilled_; ++back) {
    if (at(back, hz) >= ownQuiet) continue;
    bool neighbour = false;
    for (double off = apartHz; off <= hearHz && !neighbour; off += bin)
      neighbour = at(back, hz - off) >= quiet || at(back, hz + off) >= quiet;
    if (neighbour) break;
  }
  return static_cast<double>(back) * search_.secondsPerSpectrum();
}

double BandFinder::local(int first, int last) {
  window_.assign(scores_.begin() + first, scores_.begin() + last + 1);
  const auto at = [this](double share) {
    const auto k = window_.begin() +
                   static_cast<std::ptrdiff_t>(share * static_cast<double>(window_.size() - 1));
    std::nth_element(window_.begin(), k, window_.end());
    return *k;
  };
  const double low = at(kLocalQuantile) / kNoiseQuantileShare;
  return std::max(low, kLeastMedianShare * at(0.5));
}

void BandFinder::normalise(int first, int last) {
  const int reach = std::max(2, static_cast<int>(kLocalHz / search_.binHz()));
  double level = 0;
  for (int b = first; b <= last; ++b) {
    if ((b - first) % kLocalStride == 0)
      level = local(std::max(first, b - reach), std::min(last, b + reach));
    local_[static_cast<std::size_t>(b)] = level;
  }
  levels_.assign(local_.begin() + first, local_.begin() + last + 1);
  const auto loud =
      levels_.begin() + static_cast<std::ptrdiff_t>(kLoudShare * (levels_.size() - 1));
  std::nth_element(levels_.begin(), loud, levels_.end());
  const double least = kLeastLocalShare * *loud;
  for (int b = first; b <= last; ++b) {
    const double l = std::max(least, local_[static_cast<std::size_t>(b)]);
    local_[static_cast<std::size_t>(b)] = l;
    scores_[static_cast<std::size_t>(b)] = l > 0 ? scores_[static_cast<std::size_t>(b)] / l : 0;
  }
}

void BandFinder::rank() {
  candidates_.clear();
  const double bin = search_.binHz();
  const int first = static_cast<int>(std::ceil(lowHz_ / bin)) + 1;
  const int last = static_cast<int>(std::floor(highHz_ / bin)) - 1;
  for (int b = first - 1; b <= last + 1; ++b)
    scores_[static_cast<std::size_t>(b)] = search_.scoreAt(b * bin);
  normalise(first - 1, last + 1);
  historyPos_ = (historyPos_ + 1) % historyRows_;
  historyFilled_ = std::min(historyFilled_ + 1, historyRows_);
  std::copy(scores_.begin(), scores_.end(),
            history_.begin() + static_cast<std::ptrdiff_t>(historyPos_ * scores_.size()));
  for (int b = first; b <= last && candidates_.size() < kMostCandidates; ++b) {
    const double s = scores_[static_cast<std::size_t>(b)];
    if (s < kLeastScore || s < scores_[static_cast<std::size_t>(b - 1)] ||
        s <= scores_[static_cast<std::size_t>(b + 1)])
      continue;
    robust::ToneFinder::Candidate c = search_.best((b - 0.5) * bin, (b + 0.5) * bin);
    c.score = s;
    candidates_.push_back(c);
  }
  std::sort(candidates_.begin(), candidates_.end(),
            [](const robust::ToneFinder::Candidate& a, const robust::ToneFinder::Candidate& b) {
              return a.score > b.score;
            });
  // Strongest first: each peak is checked against the stronger ones kept before it. A shadow is
  // as strong as the stronger one's keying is, whatever the noise at either: so the two are
  // weighed by their scores over the same level (on a receiver filter's skirt the noise falls
  // off, and a station's sidebands there score high over it).
  const auto levelAt = [this, bin](double hz) {
    return local_[static_cast<std::size_t>(std::lround(hz / bin))];
  };
  std::size_t kept = 0;
  for (std::size_t i = 0; i < candidates_.size(); ++i) {
    const robust::ToneFinder::Candidate& c = candidates_[i];
    const double strength = c.score * levelAt(c.hz);
    const bool shadow = std::any_of(candidates_.begin(), candidates_.begin() + kept,
                                    [&](const robust::ToneFinder::Candidate& s) {
                                      return std::abs(s.hz - c.hz) < kShadowHz &&
                                             s.score * levelAt(s.hz) > kShadowRatio * strength;
                                    });
    if (!shadow) candidates_[kept++] = c;
  }
  candidates_.resize(kept);
}

}  // namespace sv::skimmer
