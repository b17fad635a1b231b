// The element lengths, learnt from the statistics of the mark and space durations rather than
// from any single mark: marks cluster at one and three units, spaces at one, three and seven
// (Farnsworth spacing stretches the last two, hand keying widens every cluster). The first
// estimate comes from clustering the first few durations in log length, so that a dash-first
// or dot-only start is read right; after it each duration moves the centre of its own cluster.
#pragma once

#include <array>
#include <span>

namespace sv::robust {

// Lengths in frames of the matched filter's output.
struct ElementLengths {
  double dot = 0;
  double dash = 0;
  double elementGap = 0;
  double characterGap = 0;
  double wordGap = 0;
  // How far the dots, the dashes, the gaps within characters and those between characters
  // (and words) spread around their lengths, in log length: keying jitter and the detector's
  // own error. The detector moves the edges of a mark or gap by about as much whatever its
  // length, so the longer ones spread less for their length. Until learnt, the widest, that
  // of a weak signal.
  double dotSpread = kWidestMarkSpread;
  double dashSpread = kWidestMarkSpread;
  double elementGapSpread = kWidestGapSpread;
  double characterGapSpread = kWidestGapSpread;

  static constexpr double kWidestMarkSpread = 0.3;
  static constexpr double kWidestGapSpread = 0.38;
};

// How often a gap after a mark is one inside a character, between characters and between
// words, in ordinary text.
struct GapShares {
  double element = 0.58;
  double character = 0.32;
  double word = 0.10;
};
inline constexpr GapShares kTextGapShares{};

struct Duration {
  bool mark = false;
  double frames = 0;
};

class TimingModel {
 public:
  explicit TimingModel(double framesPerSecond);

  bool ready() const { return ready_; }
  // The lengths as the detector measures them, for telling the elements apart.
  const ElementLengths& lengths() const { return lengths_; }
  // The keying unit (a dot with its gap is two units): a detector that shortens every mark
  // by some amount lengthens every gap by as much, so mark and gap together keep the time.
  double unit() const;
  double wpm() const;

  // Seeds the model from the first durations (marks and the spaces between them); false when
  // they do not hold enough marks yet.
  bool seed(std::span<const Duration> durations);
  // Takes in one more duration; returns true when the model started afresh from the recent
  // ones: a run of durations far off the model (a new station, a new speed), or a fresh
  // clustering of the last few dozen that explains them far better than the model does (a
  // first estimate that was wrong from the start and has only been tracking itself).
  bool learn(const Duration& d);
  // A key-up time already taken for the end of a word: it teaches only the spacing between
  // characters and words, which a sender's own (Farnsworth, or a slow hand) may stretch.
  void learnWordEnd(double frames);

  // Mean square distance, in log length, of the durations from their nearest element lengths:
  // small when the model explains them.
  double misfit(std::span<const Duration> durations) const;

  // Mean cost, in nats, of explaining the durations by the nearest element lengths where the
  // gaps also pay for how rare their kind is in Morse text: most gaps are inside characters,
  // few end words. A model whose gap lengths have slipped by one kind (element gaps taken for
  // character gaps, character gaps for word gaps) fits the lengths as well as the right one,
  // but not how often each comes.
  double cost(std::span<const Duration> durations) const;

  void setWpm(double wpm);
  void restart();
  void hold(bool on) { held_ = on; }
  bool held() const { return held_; }

 private:
  void resetSpreads();
  void clampToRange();
  void keepOrder();
  // Mean over the durations of the least of (log distance / spread)^2 / 2 over the element
  // lengths, where a gap also pays minus the log of its kind's share.
  double meanCost(std::span<const Duration> durations, double spread,
                  const GapShares& shares) const;
  void remember(const Duration& d);
  bool reseedFromRecent(int count);
  bool recheck();
  // The gaps between characters and between words from the sender's own spacing.
  void rememberLongGap(double frames);
  void forgetLongGaps();
  // From at least `least` long gaps; true when it took new lengths.
  bool learnGapsBetweenCharacters(int least);
  // Whether the recent marks lie near the dots and dashes.
  bool marksFit() const;

  double framesPerSecond_;
  ElementLengths lengths_;
  bool ready_ = false;
  bool held_ = false;
  int offModel_ = 0;  // of the last eight marks, one bit each that fell far off the model
  // Mean square distance in log length of the dots, dashes, gaps within and gaps between
  // characters from their lengths.
  double dotVariance_ = 0;
  double dashVariance_ = 0;
  double elementGapVariance_ = 0;
  double characterGapVariance_ = 0;
  std::array<Duration, 48> recent_{};  // a ring of the last durations learnt from
  int recentCount_ = 0;
  int recentNext_ = 0;
  int marksSinceCheck_ = 0;
  // Log lengths of the last gaps longer than any inside a character: the gaps between
  // characters and words, which Farnsworth spacing or a slow hand stretches.
  std::array<double, 32> longGaps_{};
  int longGapCount_ = 0;
  int longGapNext_ = 0;
  // Seeded without any gap between characters (the first character, then a pause): the gap
  // between characters is three dots by guess, and the first long gaps already tell the sender's.
  bool characterGapGuessed_ = false;
};

}  // namespace sv::robust
