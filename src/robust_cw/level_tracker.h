// The noise floor and the mark level of the matched filter's output, tracked apart. The noise
// comes from the median power of the gaps between marks over the last seconds (before enough
// gaps were heard, from a low percentile of all frames), the mark level from the middle of the
// key-down frames' share of the last second, or of the last fifth of a second while the signal
// fades. Neither assumes any input level. Where the noise steps up and no gap is heard any
// more to learn it from, the quietest frames of the last moments show it; where gaps are still
// heard, their own recent level does; either way it is learnt afresh.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <complex>
#include <vector>

namespace sv::robust {

// Power distribution on a decibel grid, where older frames weigh exponentially less.
class DecayingHistogram {
 public:
  DecayingHistogram(double framesPerSecond, double memorySeconds);
  void add(double power) { addToBin(binOf(power)); }
  // The bin a power falls in: one logarithm for every histogram the same power goes to.
  static int binOf(double power);
  void addToBin(int bin);
  // The power below which the fraction q of the weight lies; 0 before anything was added.
  double percentile(double q) const;
  void reset();
  // From now on older frames weigh e times less every `frames` frames.
  void setMemory(double frames);
  // Every power added so far is taken for `factor` times what it was.
  void scale(double factor);

 private:
  std::vector<double> bins_;
  double growth_;  // each frame weighs this much more than the one before
  double increment_ = 1;
  double total_ = 0;
  // One bit for each bin added to since the reset: the others hold nothing, and the
  // percentile's running sum need not pass over them.
  std::array<std::uint64_t, 9> filled_{};
};

class LevelTracker {
 public:
  explicit LevelTracker(double framesPerSecond);

  // One frame of the matched filter's output power; `keyDown` is the decision made on it;
  // `toneHolds` while the carrier's phase runs on from mark to mark, as a keyed tone's does
  // and noise's does not.
  void push(double power, bool keyDown, bool toneHolds);
  // The power of a frame known to hold noise alone: the matched filter reached no mark on
  // either side of it; `blankedPower`: the same with static crashes blanked, which shows a step
  // in the noise without taking a crash for one.
  void pushQuiet(double power, double blankedPower);
  void reset();
  // The noise over the whole band has risen `factor` times at once (the volume turned up, the
  // receiver's audio coming back): every level learnt so far is taken for that much higher.
  void scale(double factor);
  // The noise is real noise, not the floor that a clean recording's is held at.
  bool noisy() const;
  // The matched sum covers this many frames: the gaps that give the noise come at least once
  // in so many of them.
  void setSumLength(int frames);

  // Noise power of one frame.
  double noise() const { return noise_; }
  // Signal power of a key-down frame, the noise taken off.
  double mark() const { return mark_; }
  // Log-likelihood ratio of key down against key up for a matched sum (its power is that of a
  // frame) whose phase is known as far as `prior` tells: a phasor pointing at the expected
  // phase, as long as its concentration; 0 when the phase is unknown. While the level swings
  // as a fade's does, a faded level stands beside the tracked one (a fading path's gain falls
  // faster than the tracked level follows), but not `atMarkEdge`: where the sums that share
  // frames with this one hold a mark at about the tracked level, at its edge or inside it.
  double logLikelihoodRatio(std::complex<double> sum, std::complex<double> prior = {},
                            bool atMarkEdge = false) const;
  // Whether the level swings as a fade's does, with the faded level well over the noise: only
  // then does a faded level stand beside the tracked one, and `atMarkEdge` matter.
  bool weighsFadedLevel() const;
  // The same for a power averaged over `dof` independent pieces of noise (gamma distributed),
  // the mark's power taken to fade as a Rayleigh path does: its signal and noise add up to an
  // exponentially distributed power that the average measures with the same number of pieces.
  double powerLogLikelihoodRatio(double power, double dof) const;
  // The frames' powers are averages over this many independent pieces of noise, not one
  // tone's: the noise is taken from its median and low percentile as that distribution has
  // them. 1 (the default) is the power of one sum.
  void setDegreesOfFreedom(double dof);
  // Enough frames seen for the percentiles to mean something: until then every frame is
  // taken for key up.
  bool ready() const { return frames_ >= warmUpFrames_ && noise_ > 0; }
  // Ready, and the mark stands far enough above the noise for the frames to be told apart.
  bool deciding() const { return ready() && snr() >= leastSnr_; }
  // The mark's signal-to-noise ratio in the matched bandwidth.
  double snr() const { return noise_ > 0 ? mark_ / noise_ : 0; }
  // How far the mark level over the last second moves in a second, in dB (from the median of
  // the squared changes over the last few seconds, so one step of the level is no fade): about 1
  // for a steady signal, 5 or more in deep fading.
  double swingDb() const { return std::sqrt(swing_); }
  // The swing has been measured: a second of marks, after the first, compared.
  bool swingMeasured() const { return swingUpdates_ > 2 * static_cast<int>(steadyDb_.size()); }

 private:
  void followSwing(double steadyMark, double duty);
  bool noiseIsStale(double gapNoise) const;
  bool gapsStandAbove(double gapNoise) const;
  void relearnNoise();
  // A frame's power, a clean signal's gap (digital silence just after a sound) taken for the
  // noise far under the mark; 0 for other digital silence.
  double cleanGap(double power) const;

  int warmUpFrames_;
  // slow_ gives the noise before the gaps have been heard, fast_ the mark over the last second,
  // quick_ the mark over the last fifth of a second for a fading signal, floor_ the quietest
  // frames of the last moments, against which the gaps' noise must not have gone stale.
  DecayingHistogram slow_, fast_, quick_, quiet_, floor_;
  DecayingHistogram changes_;  // the squares of the changes in steadyDb_ over its length
  // The quiet frames of the last few sums, which must not stand far above the noise learnt.
  DecayingHistogram recentQuiet_;
  int recentQuietCount_ = 0;  // quiet frames heard since the noise was last learnt afresh
  int recentQuietLeast_ = 0;  // of them, enough for their median to mean something
  bool toneHolds_ = false;    // as the last frame pushed found it
  std::vector<double> steadyDb_;  // the last second's marks from fast_, at each update
  std::size_t steadyDbPos_ = 0;
  int swingUpdates_ = 0;
  double swing_ = 0;        // mean square of the change in steadyDb_ over its length
  double quietWeight_ = 0;  // how far quiet_ has filled: what it would be of a constant 1
  double noise_ = 0;
  double mark_ = 0;
  double duty_ = 0;      // share of key-down frames over the last second
  double leastSnr_ = 0;  // below this mark-to-noise ratio the frames are taken for noise
  double medianScale_;  // of the noise power's mean: its median, and its low percentile
  double lowScale_;
  double dutyStep_;
  double quietStep_;
  int frames_ = 0;
  int sinceQuiet_ = 0;  // frames since the last one known to hold noise alone
  int staleAfter_ = 0;  // frames without one after which the noise may have gone stale
  double leastFloorMemory_;  // frames
  int sinceSound_ = 0;       // frames of digital silence on end
  int cleanGapFrames_;       // digital silence up to this long is a clean signal's gap
};

}  // namespace sv::robust
