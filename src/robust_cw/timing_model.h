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
  // How far the gaps within and between characters spread around their lengths, in log
  // length: keying jitter and the detector's own error. Until learnt, the widest, that of a
  // weak signal.
  double spaceSpread = kWidestSpaceSpread;

  static constexpr double kWidestSpaceSpread = 0.38;
};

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
  // Takes in one more duration; returns true when a run of durations far off the model made
  // it start afresh from the recent ones (a new station, a new speed).
  bool learn(const Duration& d);

  // Mean square distance, in log length, of the durations from their nearest element lengths:
  // small when the model explains them.
  double misfit(std::span<const Duration> durations) const;

  void setWpm(double wpm);
  void restart();
  void hold(bool on) { held_ = on; }
  bool held() const { return held_; }

 private:
  void clampToRange();
  void keepOrder();
  void remember(const Duration& d);

  double framesPerSecond_;
  ElementLengths lengths_;
  bool ready_ = false;
  bool held_ = false;
  int offModel_ = 0;  // of the last eight marks, one bit each that fell far off the model
  // Mean square distance in log length of the gaps from their lengths.
  double spaceVariance_ = 0;
  std::array<Duration, 16> recent_{};
  int recentCount_ = 0;
  int recentNext_ = 0;
};

}  // namespace sv::robust
