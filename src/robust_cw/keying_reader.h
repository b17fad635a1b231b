// The decoder behind the tone filter: from baseband frames of the keyed tone to characters.
// A coherent moving sum over about a dot's length is the matched filter; weighed against the
// tracked noise and mark levels, and against the carrier's phase where the marks before it
// tell it, it gives each frame's log-likelihood ratio of key down; the segmenter cuts key
// runs from those, the timing model learns the element lengths from them, and the sequence
// decoder reads the characters.
#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "robust_cw/carrier_phase.h"
#include "robust_cw/key_segmenter.h"
#include "robust_cw/level_tracker.h"
#include "robust_cw/morse_trie.h"
#include "robust_cw/sequence_decoder.h"
#include "robust_cw/timing_model.h"

namespace sv::robust {

class KeyingReader {
 public:
  KeyingReader(double framesPerSecond, const MorseTrie& trie);

  void push(std::complex<float> z, std::int64_t frame);
  // Forgets the signal; the timing too unless `keepTiming`, the noise and mark levels too
  // unless `keepLevels`.
  void reset(bool keepTiming, bool keepLevels = false);

  // Learns the timing afresh from the next runs, through a filter matched to a dot this long.
  void relearn(double dotFrames);
  // A step of the mixer, in hertz, made after the frame `frame` had been pushed.
  struct Retune {
    std::int64_t frame;
    double hz;
  };
  // Resets as reset(true, true) does, for the frames from `first` to `end` (by frame, modulo
  // the size of `ring`) to be read again, but with the carrier's loop where it stood at
  // `first`: it is followed back there from now over those frames, so that the first marks
  // are judged against the phase that the later ones hold. `retunes` (oldest first) are the
  // mixer's steps meanwhile, which the frames carry.
  void rewind(std::int64_t first, std::int64_t end, std::span<const std::complex<float>> ring,
              std::span<const Retune> retunes);
  // Seeds the timing from the runs read so far, if it is not known yet and they hold enough
  // marks; true when it did.
  bool seedNow();
  // How badly the durations of the last seed fit the timing learnt from them.
  double seedMisfit() const { return seedMisfit_; }
  // Where the signal of the last seed starts: its first mark with a fair share of the typical
  // mark's evidence per frame.
  std::int64_t signalStart() const { return signalStart_; }
  // Until the next reset, the runs that end by this frame are not read: blips of noise before
  // the signal would come out as characters.
  void readFrom(std::int64_t frame) { readFrom_ = frame; }
  // True once after the timing model was seeded from the first runs: the caller may then
  // feed the same frames again, now through a filter matched to the speed.
  bool takeSeeded();
  SequenceDecoder& sequence() { return sequence_; }
  TimingModel& timing() { return timing_; }
  const LevelTracker& levels() const { return levels_; }
  bool keyDown() const { return segmenter_.keyDown(); }
  // Frames by which the matched filter's output lags its input's centre.
  double filterDelay() const { return (sumLength_ - 1) / 2.0; }
  // The input has ended: the word in progress ends at the key-up run so far.
  void finish();
  // Word gaps are taken this many times longer than learnt (the user's word-gap setting).
  void setWordGapScale(double scale) { wordGapScale_ = scale; }
  // The tone's phase step over `stepFrames()` frames, for the frequency tracking: the mean of
  // z[n] times the conjugate of z[n-k] around the middle of the matched sum, over recent frames
  // whose sum is sure the key is down, less that over those it is sure is up; zero until both
  // means have seen enough frames since the last reset.
  std::complex<double> phaseStep() const;
  // The carrier's phase as the matched sums follow it; the tuning follows it once it holds.
  CarrierPhase& carrier() { return carrier_; }
  static int stepFrames();

 private:
  void setSumLength(int frames);
  void onRun(const KeyRun& run);
  ElementLengths scaledLengths() const;

  double framesPerSecond_;
  LevelTracker levels_;
  KeySegmenter segmenter_;
  TimingModel timing_;
  SequenceDecoder sequence_;

  std::vector<std::complex<float>> history_;     // the last frames, crashes blanked
  std::vector<std::complex<float>> rawHistory_;  // the same frames as they came, for the levels
  std::vector<double> powers_;                   // the matched filter's last powers, by frame
  std::size_t historyPos_ = 0;
  int sumLength_ = 1;
  std::complex<double> sum_{}, rawSum_{};
  int longestCrash_;
  CarrierPhase carrier_;
  CarrierPhase backward_;  // the loop followed back by rewind()
  int blanked_ = 0;        // frames blanked in a row
  std::complex<float> lastClean_{};
  std::complex<double> stepDown_{}, stepUp_{};
  // How far each mean has filled since the reset: what it would be of a constant 1.
  double weightDown_ = 0, weightUp_ = 0;
  int sinceExactSum_ = 0;

  bool trySeed(int marksNeeded);

  std::vector<KeyRun> firstRuns_;  // runs before the timing is known
  std::vector<Duration> seedDurations_;
  std::vector<double> seedEvidence_;
  bool seeded_ = false;
  double seedMisfit_ = 0;
  std::int64_t signalStart_ = std::numeric_limits<std::int64_t>::min();
  std::int64_t readFrom_ = std::numeric_limits<std::int64_t>::min();
  bool wordEnded_ = false;
  double markEvidence_ = 0;  // evidence per frame of recent marks, over the SNR
  double wordGapScale_ = 1;
};

}  // namespace sv::robust
