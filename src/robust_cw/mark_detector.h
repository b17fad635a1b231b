// From baseband frames of the keyed tone to each frame's evidence of key down. A static crash
// is blanked first; a coherent moving sum over about a dot's length is the matched filter;
// weighed against the tracked noise and mark levels, and against the carrier's phase where the
// marks before it tell it, it gives each frame's log-likelihood ratio of key down. Where the
// phase does not hold over a mark (a fluttering path, a slow chirp) the power detector's
// short sums, weighed as a fading mark's, give it instead. On the way it measures the tone's
// phase steps for the frequency tracking.
#pragma once

#include <complex>
#include <cstdint>

#include "robust_cw/carrier_phase.h"
#include "robust_cw/frame_history.h"
#include "robust_cw/frequency_tracker.h"
#include "robust_cw/key_segmenter.h"
#include "robust_cw/level_tracker.h"
#include "robust_cw/power_detector.h"
#include "robust_cw/ring.h"

namespace sv::robust {

// The probability of key down that a log-likelihood ratio gives.
double MarkProbability(double llr);

class MarkDetector {
 public:
  explicit MarkDetector(double framesPerSecond);

  // One frame; `segmenter` tells the key state decided so far (it is pushed the result next).
  // Returns the frame's log-likelihood ratio of key down.
  double process(std::complex<float> z, std::int64_t frame, const KeySegmenter& segmenter);
  // Forgets the signal; the noise and mark levels stay if `keepLevels`.
  void reset(bool keepLevels);
  // The noise over the whole band has risen `factor` times at once.
  void scaleLevels(double factor) {
    levels_.scale(factor);
    power_.levels().scale(factor);
  }
  // The matched sum covers this many frames (clamped to what the history holds).
  void setSumLength(int frames);
  // After a reset that kept the levels, for the frames of `history` to be read again: the
  // carrier's loop `loop` (as it stood before the reset, at the newest frame) is followed back
  // over them and turned forward again, so that the first marks are judged against the phase
  // that the later ones hold. The steps of the channel's tuning, which the frames carry, are
  // followed back too.
  void followBack(CarrierPhase& loop, const FrameHistory& history);

  // The sum is matched to the sender's learnt speed: until then the sums, matched to a fast
  // dot, tell no edge of a slower sender's marks, and the marks are read against the tracked
  // level alone.
  void setSpeedKnown(bool known) { speedKnown_ = known; }
  int sumLength() const { return sumLength_; }
  const LevelTracker& levels() const { return levels_; }
  const CarrierPhase& carrier() const { return carrier_; }
  // The channel's tuning moved by this many hertz.
  void retune(double hz) { carrier_.retune(hz); }
  std::complex<double> phaseStep() const { return steps_.step(); }

 private:
  std::complex<float> blank(std::complex<float> z, bool keyDown);
  void advanceSums(std::complex<float> z, std::complex<float> raw);
  void learnQuiet(double rawPower, double blankedPower, std::int64_t frame,
                  const KeySegmenter& segmenter);
  void learnMarkSpread(std::int64_t frame, const KeySegmenter& segmenter);
  // Whether the marks are read by their power alone, their phase left out (see the .cpp).
  void choosePowerDetector();
  // The sums that share frames with this frame's hold a mark at about the tracked level: it
  // lies at that mark's edge or inside it.
  bool atMarkEdge(std::int64_t frame) const;

  LevelTracker levels_;
  Ring<std::complex<float>> history_;     // the last frames, crashes blanked
  Ring<std::complex<float>> rawHistory_;  // the same frames as they came, for the levels
  Ring<double> powers_;                   // the matched filter's last powers, by frame
  Ring<double> blankedPowers_;            // the same with crashes blanked
  std::int64_t count_ = 0;                // frames pushed since the reset
  int sumLength_ = 1;
  std::complex<double> sum_{}, rawSum_{};
  int sinceExactSum_ = 0;
  int longestCrash_;
  int blanked_ = 0;  // frames blanked in a row
  std::complex<float> lastClean_{};
  CarrierPhase carrier_;
  PhaseSteps steps_;
  PowerDetector power_;
  DecayingHistogram markPowers_;  // the coherent sums' powers inside marks
  double markSpread_ = 1;         // their lower over their upper quartile
  int sinceSpread_ = 0;
  // The marks are read by the power detector: what the signal showed when the carrier's fit
  // was last measured, kept with the levels over a restart (whose loop measures afresh).
  bool byPower_ = false;
  bool speedKnown_ = false;
  int switchFrames_;
  int against_ = 0;  // frames in a row that the evidence has been against the choice
};

}  // namespace sv::robust
