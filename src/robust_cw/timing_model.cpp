#include "robust_cw/timing_model.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <span>

namespace sv::robust {
namespace {

constexpr double kLowestWpm = 5;
constexpr double kHighestWpm = 60;
// How far one duration moves its cluster's centre (in log length).
constexpr double kStep = 0.12;
// Longer than this many dots, the longer marks and the shorter are not dashes and dots.
constexpr double kMostDashToDot = 6;
// How far one gap moves the spread of the gaps; the narrowest spread trusted, which keeps a
// stretch of regular keying from making the next odd gap impossible.
constexpr double kSpreadStep = 0.05;
constexpr double kNarrowestSpread = 0.15;
// Dashes and the gaps between characters are three times longer for the same error at their
// edges.
constexpr double kNarrowestLongSpread = 0.1;
// A new station or speed restarts the model from this many recent durations.
constexpr int kRestartDurations = 16;
// Every this many marks the model is checked against a fresh clustering of all the recent
// durations, which replaces it when it explains them better by this many nats a duration (see
// cost()) and puts an element's length this far off.
constexpr int kRecheckMarks = 24;
constexpr double kRecheckChange = 0.25;
constexpr double kRecheckMargin = 0.2;
// A word gap is taken no longer than this many gaps between characters (seven units against
// three): a longer one, seeded from a pause, would leave the word gaps nearer the gap between
// characters, which they would then only stretch, and no pause would end a word. Longer
// pauses still end words.
constexpr double kLongestWordGap = 3;
// The spread of durations around their lengths assumed by cost(), in log length.
constexpr double kCostSpread = 0.3;
// A gap this many element gaps long or longer ends a character or a word.
constexpr double kLongGapFromElementGaps = 2;
// The gaps between characters and words are clustered afresh at each check of the speed that
// confirms it, once at least kLeastLongGaps are known. A long gap this many times the shortest
// quarter's is a pause, not a gap of the text, and stays out (a word gap is some 2.3 gaps between
// characters).
constexpr int kLeastLongGaps = 8;
// While the gap between characters is only guessed, two long gaps: the first a gap between
// characters or words, the second a word gap or another gap between characters.
constexpr int kLeastLongGapsAfterGuess = 2;
constexpr double kPauseOverShortest = 6;
// The word gaps are the rarer of the two clusters: in text about one long gap in four ends a
// word; fewer than this share, or more, and the longer cluster is not the word gaps.
constexpr double kFewestWordGaps = 0.05;
constexpr double kMostWordGaps = 0.5;
// Clusters of long gaps are taken once the gaps between characters are this much longer than
// the model's, and only while the marks lie this close to the dots and dashes (mean square
// distance in log length; a model at a speed 50 % off is at 0.16, hand keying at 0.02).
constexpr double kLongerCharacterGap = 1.3;
constexpr double kLargestMarkMisfit = 0.08;
// One cluster of long gaps shorter than this many dots is taken for the gaps between
// characters when seeding; a longer one for word gaps. Farnsworth spacing at under half the
// character speed stretches the gaps between characters to some thirteen dots.
constexpr double kLongestSeededCharacterGap = 16;

// Log lengths gathered on the stack: the timing is seeded inside the audio path, which
// allocates nothing. Durations beyond the capacity are left out.
class LogLengths {
 public:
  void push(double value) {
    if (size_ < values_.size()) values_[size_++] = value;
  }
  template <class Predicate>
  void eraseIf(Predicate drop) {
    size_ = static_cast<std::size_t>(
        std::remove_if(values_.begin(), values_.begin() + size_, drop) - values_.begin());
  }
  // The value below which the share q of them lies (q = 0.5: the median); not for an empty set.
  double quantile(double q) const {
    LogLengths copy = *this;
    const auto at = copy.values_.begin() + static_cast<std::size_t>(q * static_cast<double>(size_));
    std::nth_element(copy.values_.begin(), at, copy.values_.begin() + size_);
    return *at;
  }
  std::span<const double> view() const { return {values_.data(), size_}; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

 private:
  std::array<double, 128> values_{};
  std::size_t size_ = 0;
};

// Two centres in log length; returns false when the values form one cluster.
bool TwoClusters(std::span<const double> logs, double& low, double& high) {
  low = *std::min_element(logs.begin(), logs.end());
  high = *std::max_element(logs.begin(), logs.end());
  if (high - low < std::log(1.9)) return false;
  for (int iteration = 0; iteration < 12; ++iteration) {
    const double split = (low + high) / 2;
    double sumLow = 0, sumHigh = 0;
    int nLow = 0, nHigh = 0;
    for (double v : logs) {
      if (v < split) {
        sumLow += v;
        ++nLow;
      } else {
        sumHigh += v;
        ++nHigh;
      }
    }
    if (nLow == 0 || nHigh == 0) return false;
    low = sumLow / nLow;
    high = sumHigh / nHigh;
  }
  return high - low >= std::log(1.9);
}

void MoveTowards(double& centre, double frames) {
  centre = std::exp(std::log(centre) + kStep * (std::log(frames) - std::log(centre)));
}

// Moves a cluster's mean square distance by one more duration this far from its centre (in
// log length), and returns the spread that follows, within the limits trusted.
double LearnSpread(double& variance, double off, double narrowest, double widest) {
  variance += kSpreadStep * (off * off - variance);
  return std::clamp(std::sqrt(variance), narrowest, widest);
}

}  // namespace

TimingModel::TimingModel(double framesPerSecond) : framesPerSecond_(framesPerSecond) {}

double TimingModel::unit() const {
  const ElementLengths& l = lengths_;
  return std::sqrt((l.dot + l.elementGap) / 2 * (l.dash + l.elementGap) / 4);
}

double TimingModel::wpm() const {
  // The unit mixes marks and gaps: it can stray a little past the dot's own limits.
  return ready_ ? std::clamp(1.2 * framesPerSecond_ / unit(), kLowestWpm, kHighestWpm) : 0;
}

void TimingModel::restart() {
  ready_ = false;
  offModel_ = 0;
  recentCount_ = 0;
  recentNext_ = 0;
  marksSinceCheck_ = 0;
  forgetLongGaps();
}

void TimingModel::forgetLongGaps() {
  longGapCount_ = 0;
  longGapNext_ = 0;
}

void TimingModel::setWpm(double wpm) {
  const double dot = 1.2 * framesPerSecond_ / std::clamp(wpm, kLowestWpm, kHighestWpm);
  lengths_ = {dot, 3 * dot, dot, 3 * dot, 7 * dot};
  ready_ = true;
  offModel_ = 0;
  resetSpreads();
}

bool TimingModel::seed(std::span<const Duration> durations) {
  LogLengths marks, spaces;
  for (const Duration& d : durations) {
    if (d.frames <= 0) continue;
    (d.mark ? marks : spaces).push(std::log(d.frames));
  }
  // A noise blip is far shorter than any real element: drop marks under a quarter of the
  // median before clustering.
  if (!marks.empty()) {
    const double floor = marks.quantile(0.5) + std::log(0.25);
    marks.eraseIf([floor](double m) { return m < floor; });
  }
  if (marks.size() < 4) return false;

  double low = 0, high = 0;
  // Blips of noise before the signal can form a cluster of their own, far below the dots: a
  // dash is never more than about four dots long, so a cluster that much further below a
  // longer one is noise, and the marks are clustered again without it.
  while (TwoClusters(marks.view(), low, high) && high - low > std::log(kMostDashToDot)) {
    const double split = (low + high) / 2;
    marks.eraseIf([split](double m) { return m < split; });
    if (marks.size() < 4) return false;
  }
  ElementLengths l;
  if (TwoClusters(marks.view(), low, high)) {
    l.dot = std::exp(low);
    l.dash = std::exp(high);
  } else {
    // One kind of mark only: the gaps inside characters are one unit long, so compare the
    // marks with the shortest spaces.
    const double mark = std::exp(marks.quantile(0.5));
    double shortestGap = mark;
    if (!spaces.empty()) shortestGap = std::exp(spaces.quantile(0.25));
    l.dot = mark / shortestGap > 2 ? mark / 3 : mark;
    l.dash = 3 * l.dot;
  }
  l.elementGap = l.dot;
  l.characterGap = 3 * l.dot;
  l.wordGap = 7 * l.dot;
  // The spaces: a gap within a character is shorter than two units. The longer ones end
  // characters or words; two clusters among them are the two, one cluster is taken for the
  // gaps between characters unless it is too long for that even with Farnsworth spacing.
  LogLengths inside, longer;
  for (const double s : spaces.view()) (std::exp(s) < 2 * l.dot ? inside : longer).push(s);
  if (!inside.empty()) l.elementGap = std::exp(inside.quantile(0.5));
  if (longer.size() >= 2 && TwoClusters(longer.view(), low, high)) {
    l.characterGap = std::exp(low);
    l.wordGap = std::exp(high);
  } else if (!longer.empty()) {
    const double gap = std::exp(longer.quantile(0.5));
    if (gap < kLongestSeededCharacterGap * l.dot)
      l.characterGap = gap;
    else
      l.wordGap = gap;
  }
  l.wordGap = std::max(l.wordGap, 2.2 * l.characterGap);
  characterGapGuessed_ = longer.empty();
  lengths_ = l;
  clampToRange();
  keepOrder();
  ready_ = true;
  offModel_ = 0;
  marksSinceCheck_ = 0;
  resetSpreads();
  return true;
}

double TimingModel::meanCost(std::span<const Duration> durations, double spread,
                             const GapShares& shares) const {
  const ElementLengths& l = lengths_;
  const auto squared = [spread](double frames, double centre) {
    const double d = std::log(frames / centre);
    return d * d / (2 * spread * spread);
  };
  double sum = 0;
  int n = 0;
  for (const Duration& d : durations) {
    if (d.frames <= 0) continue;
    if (d.mark) {
      sum += std::min(squared(d.frames, l.dot), squared(d.frames, l.dash));
    } else {
      const double word = d.frames >= l.wordGap ? 0 : squared(d.frames, l.wordGap);
      sum += std::min({squared(d.frames, l.elementGap) - std::log(shares.element),
                       squared(d.frames, l.characterGap) - std::log(shares.character),
                       word - std::log(shares.word)});
    }
    ++n;
  }
  return n > 0 ? sum / n : 0;
}

double TimingModel::misfit(std::span<const Duration> durations) const {
  return meanCost(durations, std::sqrt(0.5), {1, 1, 1});
}

double TimingModel::cost(std::span<const Duration> durations) const {
  return meanCost(durations, kCostSpread, kTextGapShares);
}

void TimingModel::remember(const Duration& d) {
  recent_[recentNext_] = d;
  recentNext_ = (recentNext_ + 1) % static_cast<int>(recent_.size());
  recentCount_ = std::min(recentCount_ + 1, static_cast<int>(recent_.size()));
}

bool TimingModel::reseedFromRecent(int count) {
  // The last `count` durations, in any order: the seed clusters them.
  decltype(recent_) copy{};
  const int n = std::min(count, recentCount_);
  const int size = static_cast<int>(recent_.size());
  for (int i = 0; i < n; ++i) copy[i] = recent_[(recentNext_ + size - 1 - i) % size];
  ready_ = false;
  if (seed(std::span<const Duration>(copy.data(), n))) {
    recentCount_ = 0;
    forgetLongGaps();  // a new station or speed: its own spacing
    return true;
  }
  ready_ = true;
  return false;
}

bool TimingModel::recheck() {
  // A first estimate at twice or half the speed confirms itself: every mark falls in one
  // cluster, which the order of the clusters keeps from moving far enough. A fresh look at
  // the recent durations, which are many more than the first few, sees it.
  const int n = recentCount_;
  const std::span<const Duration> recent(recent_.data(), n);
  TimingModel fresh(framesPerSecond_);
  if (!fresh.seed(recent)) return false;
  const ElementLengths& f = fresh.lengths_;
  const ElementLengths& l = lengths_;
  const double change =
      std::max({std::abs(std::log(f.dot / l.dot)), std::abs(std::log(f.dash / l.dash)),
                std::abs(std::log(f.elementGap / l.elementGap)),
                std::abs(std::log(f.characterGap / l.characterGap))});
  if (change < std::log(1 + kRecheckChange)) return false;
  if (fresh.cost(recent) >= cost(recent) - kRecheckMargin) return false;
  // The fresh model takes over, its recent durations still to come, and the long gaps heard
  // so far. It is not held: a held model learns nothing.
  fresh.longGaps_ = longGaps_;
  fresh.longGapCount_ = longGapCount_;
  fresh.longGapNext_ = longGapNext_;
  *this = fresh;
  return true;
}

bool TimingModel::learn(const Duration& d) {
  if (!ready_ || held_ || d.frames <= 0) return false;
  remember(d);
  ElementLengths& l = lengths_;
  if (d.mark) {
    const bool off = d.frames < 0.5 * l.dot || d.frames > 1.8 * l.dash;
    offModel_ = (offModel_ << 1 | (off ? 1 : 0)) & 0xFF;
    if (std::popcount(static_cast<unsigned>(offModel_)) >= 4) {
      return reseedFromRecent(kRestartDurations);
    }
    if (++marksSinceCheck_ >= kRecheckMarks && recentCount_ == static_cast<int>(recent_.size())) {
      marksSinceCheck_ = 0;
      if (recheck()) return true;
      // The speed stands: the spacing between characters and words is learnt with it.
      learnGapsBetweenCharacters(kLeastLongGaps);
    }
    if (off) return false;
    const bool dot = d.frames < std::sqrt(l.dot * l.dash);
    double& centre = dot ? l.dot : l.dash;
    (dot ? l.dotSpread : l.dashSpread) = LearnSpread(
        dot ? dotVariance_ : dashVariance_, std::log(d.frames / centre),
        dot ? kNarrowestSpread : kNarrowestLongSpread, ElementLengths::kWidestMarkSpread);
    MoveTowards(centre, d.frames);
  } else {
    if (d.frames >= kLongGapFromElementGaps * l.elementGap) rememberLongGap(d.frames);
    if (d.frames < std::sqrt(l.characterGap * l.wordGap)) {
      const bool inside = d.frames < std::sqrt(l.elementGap * l.characterGap);
      double& centre = inside ? l.elementGap : l.characterGap;
      // Word gaps have no spread to learn: any pause longer than one is one.
      (inside ? l.elementGapSpread : l.characterGapSpread) = LearnSpread(
          inside ? elementGapVariance_ : characterGapVariance_, std::log(d.frames / centre),
          inside ? kNarrowestSpread : kNarrowestLongSpread, ElementLengths::kWidestGapSpread);
      MoveTowards(centre, d.frames);
    } else if (d.frames < 2 * l.wordGap) {
      MoveTowards(l.wordGap, d.frames);
    }
  }
  clampToRange();
  keepOrder();
  return false;
}

bool TimingModel::marksFit() const {
  // A model at the wrong speed fits the gaps as soon as it learns them, but not the marks.
  double sum = 0;
  int n = 0;
  for (int i = 0; i < recentCount_; ++i) {
    const Duration& d = recent_[i];
    if (!d.mark || d.frames <= 0) continue;
    const double toDot = std::log(d.frames / lengths_.dot);
    const double toDash = std::log(d.frames / lengths_.dash);
    sum += std::min(toDot * toDot, toDash * toDash);
    ++n;
  }
  return n > 0 && sum / n < kLargestMarkMisfit;
}

void TimingModel::learnWordEnd(double frames) {
  if (!ready_ || held_ || frames <= 0) return;
  rememberLongGap(frames);
  // A Farnsworth sender's gaps between characters, several times the guess, would each end a
  // word until the next check of the speed. Taken only while every long gap heard is clearly
  // longer than the guess: one ordinary gap between characters, and the first long gap was a
  // pause.
  if (characterGapGuessed_ &&
      *std::min_element(longGaps_.begin(), longGaps_.begin() + longGapCount_) >=
          std::log(kLongerCharacterGap * lengths_.characterGap) &&
      learnGapsBetweenCharacters(kLeastLongGapsAfterGuess)) {
    characterGapGuessed_ = false;
  }
  clampToRange();
  keepOrder();
}

void TimingModel::rememberLongGap(double frames) {
  longGaps_[longGapNext_] = std::log(frames);
  longGapNext_ = (longGapNext_ + 1) % static_cast<int>(longGaps_.size());
  longGapCount_ = std::min(longGapCount_ + 1, static_cast<int>(longGaps_.size()));
}

bool TimingModel::learnGapsBetweenCharacters(int least) {
  // Each duration moves only the centre of the cluster it falls nearest, so a first estimate
  // of the gap between characters that was too short (Farnsworth spacing, or a slow hand
  // seen first in a single gap) leaves every later one nearer the word gap: each would end a
  // word, and each letter would stand alone. The long gaps themselves form two clusters, the
  // gaps between characters and the rarer word gaps, wherever the sender puts them.
  if (longGapCount_ < least) return false;
  LogLengths gaps;
  for (int i = 0; i < longGapCount_; ++i) gaps.push(longGaps_[i]);
  const double longest = gaps.quantile(0.25) + std::log(kPauseOverShortest);
  gaps.eraseIf([longest](double g) { return g > longest; });
  if (gaps.size() < static_cast<std::size_t>(std::max(least / 2, kLeastLongGapsAfterGuess))) {
    return false;
  }
  // Two means in log length, started from the quantiles where the two kinds of gap sit in
  // text rather than from the extremes, which a single gap cut by a noise blip would set.
  double low = gaps.quantile(0.3), high = gaps.quantile(0.95);
  double share = 0;
  for (int iteration = 0; iteration < 12 && high > low; ++iteration) {
    const double split = (low + high) / 2;
    double sumLow = 0, sumHigh = 0;
    int nLow = 0, nHigh = 0;
    for (const double g : gaps.view()) {
      (g < split ? sumLow : sumHigh) += g;
      ++(g < split ? nLow : nHigh);
    }
    if (nLow == 0 || nHigh == 0) break;
    low = sumLow / nLow;
    high = sumHigh / nHigh;
    share = static_cast<double>(nHigh) / static_cast<double>(gaps.size());
  }
  if (!marksFit()) return false;
  // Only gaps between characters clearly longer than the model's are taken: shorter ones
  // the model follows by itself, and at a speed taken too high from the start the gaps inside
  // characters would pass for those between them and confirm the wrong speed.
  ElementLengths& l = lengths_;
  const double longer = std::log(kLongerCharacterGap * l.characterGap);
  if (high - low >= std::log(1.9)) {
    if (share < kFewestWordGaps || share > kMostWordGaps || low < longer) return false;
    l.characterGap = std::exp(low);
    l.wordGap = std::exp(high);
    return true;
  }
  if (gaps.quantile(0.5) < longer) return false;
  // Only gaps between characters so far: the word gap is longer still.
  l.characterGap = std::exp(gaps.quantile(0.5));
  l.wordGap = std::max(l.wordGap, 7.0 / 3.0 * l.characterGap);
  return true;
}

void TimingModel::resetSpreads() {
  constexpr double mark = ElementLengths::kWidestMarkSpread;
  constexpr double gap = ElementLengths::kWidestGapSpread;
  lengths_.dotSpread = lengths_.dashSpread = mark;
  lengths_.elementGapSpread = lengths_.characterGapSpread = gap;
  dotVariance_ = dashVariance_ = mark * mark;
  elementGapVariance_ = characterGapVariance_ = gap * gap;
}

void TimingModel::clampToRange() {
  const double shortest = 1.2 * framesPerSecond_ / kHighestWpm;
  const double longest = 1.2 * framesPerSecond_ / kLowestWpm;
  const double dot = std::clamp(lengths_.dot, shortest, longest);
  if (dot != lengths_.dot) {
    const double scale = dot / lengths_.dot;
    lengths_.dot *= scale;
    lengths_.dash *= scale;
    lengths_.elementGap *= scale;
    lengths_.characterGap *= scale;
    lengths_.wordGap *= scale;
  }
}

void TimingModel::keepOrder() {
  ElementLengths& l = lengths_;
  l.dash = std::clamp(l.dash, 2.0 * l.dot, 4.5 * l.dot);
  l.elementGap = std::clamp(l.elementGap, 0.5 * l.dot, 1.6 * l.dot);
  l.characterGap = std::max(l.characterGap, 2.0 * l.elementGap);
  l.wordGap = std::clamp(l.wordGap, 1.8 * l.characterGap, kLongestWordGap * l.characterGap);
}

}  // namespace sv::robust
