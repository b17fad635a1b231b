// One reading of the keyed tone at one speed hypothesis: the mark detector's evidence per frame
// cut into key runs by the segmenter, the element lengths learnt from them by the timing model,
// and the characters read by the sequence decoder. It is a value: the decoder keeps one live
// reading, and reads the stored frames again by restarting it (keeping what it says it keeps)
// and running it over the frame history.
#pragma once

#include <complex>
#include <cstdint>
#include <limits>
#include <span>

#include "robust_cw/carrier_phase.h"
#include "robust_cw/first_runs.h"
#include "robust_cw/frame_history.h"
#include "robust_cw/key_segmenter.h"
#include "robust_cw/mark_detector.h"
#include "robust_cw/morse_trie.h"
#include "robust_cw/sequence_decoder.h"
#include "robust_cw/timing_model.h"

namespace sv::robust {

class Reading {
 public:
  Reading(double framesPerSecond, const MorseTrie& trie);

  void push(std::complex<float> z, std::int64_t frame);
  // The input has ended: the word in progress ends at the key-up run so far.
  void finish();

  // What a restart keeps of what this reading learnt of the signal.
  struct Keep {
    bool timing = false;  // the element lengths (the speed)
    bool levels = false;  // the noise and mark levels
  };
  // Forgets the signal but what `keep` names.
  void restart(Keep keep);
  // Restarts keeping the levels, to learn the timing afresh from the next runs through a filter
  // matched to a dot this long.
  void relearn(double dotFrames);
  // Restarts keeping the timing and the levels, for the frames of `history` to be read again,
  // with the carrier's loop followed back over them from where it stands now.
  void rewind(const FrameHistory& history);
  // Until the next restart, the runs that end by this frame are not read: blips of noise before
  // the signal would come out as characters.
  void readFrom(std::int64_t frame) { readFrom_ = frame; }
  // Until the next restart, the timing is seeded only from the runs that start at this frame
  // or later: another station's before it would spoil the clusters.
  void seedFrom(std::int64_t frame) { seedFrom_ = frame; }

  // Seeds the timing from the runs read so far, if it is not known yet and they hold enough
  // marks; true when it did.
  bool seedNow();
  // True once after the timing was seeded from the first runs: the frames so far may then be
  // read again through a filter matched to the speed.
  bool takeSeeded();
  double seedMisfit() const { return firstRuns_.misfit(); }
  // How badly the durations of the last seed fit another timing.
  double seedMisfitOf(const TimingModel& timing) const { return firstRuns_.misfitOf(timing); }
  std::int64_t signalStart() const { return firstRuns_.signalStart(); }

  // Symbols decided since the last dropSymbols(), oldest first, in frames.
  std::span<const DecodedSymbol> symbols() const { return sequence_.decided(); }
  void dropSymbols() { sequence_.take(); }

  const TimingModel& timing() const { return timing_; }
  void setTiming(const TimingModel& timing) { timing_ = timing; }
  void holdSpeed(bool on) { timing_.hold(on); }
  void setWpm(double wpm) { timing_.setWpm(wpm); }
  // Word gaps are taken this many times longer than learnt (the user's word-gap setting).
  void setWordGapScale(double scale) { wordGapScale_ = scale; }

  const LevelTracker& levels() const { return detector_.levels(); }
  bool keyDown() const { return segmenter_.keyDown(); }
  // The key run in progress: how long the key has been up (or down) so far.
  KeyRun openRun() const { return segmenter_.current(); }
  // The key-up run in progress has been read as the end of a word.
  bool wordEnded() const { return wordEnded_; }
  // A word gap as the reading takes it (the user's word-gap setting included).
  double wordGapFrames() const { return scaledLengths().wordGap; }
  // Frames by which the matched filter's output lags its input's centre.
  double sumDelay() const { return (detector_.sumLength() - 1) / 2.0; }
  // The carrier's loop holds the phase well enough for the tuning to follow it.
  bool phaseLocked() const { return detector_.carrier().locked(); }
  double loopOffsetHz() const { return detector_.carrier().offsetHz(); }
  std::complex<double> phaseStep() const { return detector_.phaseStep(); }
  // The noise over the whole band has risen `factor` times at once: the levels learnt are
  // taken for that much higher.
  void scaleLevels(double factor) { detector_.scaleLevels(factor); }
  // The channel's tuning moved by this many hertz.
  void retune(double hz) { detector_.retune(hz); }

 private:
  void setSumLength(int frames);
  void onRun(const KeyRun& run);
  void learnMarkEvidence(const KeyRun& run);
  ElementLengths scaledLengths() const;
  bool trySeed(int marksNeeded);

  double framesPerSecond_;
  MarkDetector detector_;
  KeySegmenter segmenter_;
  TimingModel timing_;
  SequenceDecoder sequence_;
  FirstRuns firstRuns_;
  CarrierPhase backward_;  // the loop as it stood before a rewind
  bool seeded_ = false;
  std::int64_t readFrom_ = std::numeric_limits<std::int64_t>::min();
  std::int64_t seedFrom_ = std::numeric_limits<std::int64_t>::min();
  bool wordEnded_ = false;
  double markEvidence_ = 0;  // evidence per frame of recent marks, over the SNR
  double wordGapScale_ = 1;
};

}  // namespace sv::robust
