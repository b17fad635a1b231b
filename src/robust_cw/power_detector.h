// The keyed tone's power over a matched length without its phase: short coherent sums, each
// short enough to pass a tone whose phase does not hold over a mark (a path whose Doppler
// spread turns it within a dot, a chirp that settles after the key goes down), their powers
// averaged over the matched length. On a steady tone it holds the same signal power as the
// coherent matched sum with more noise; where the phase turns within a mark it keeps the
// power that the coherent sum loses.
#pragma once

#include <complex>
#include <cstdint>

#include "robust_cw/level_tracker.h"
#include "robust_cw/ring.h"

namespace sv::robust {

class PowerDetector {
 public:
  // `longestSum`: the longest matched length, in frames; `pieceFrames`: the length of each
  // coherent sum.
  PowerDetector(double framesPerSecond, int longestSum, int pieceFrames);

  // Forgets the signal; the noise and mark levels stay if `keepLevels`.
  void reset(bool keepLevels);
  // The powers are averaged over this many frames.
  void setSumLength(int frames);
  // One frame (crashes blanked); returns the mean power of the short sums over the matched
  // length, as the power of one frame.
  double push(std::complex<float> z);
  // The power `lag` frames back, of those pushed.
  double powerBack(int lag) const { return powers_.at(count_ - lag); }

  LevelTracker& levels() { return levels_; }
  const LevelTracker& levels() const { return levels_; }
  // Log-likelihood ratio of key down for a power push() gave, the mark taken to fade as a
  // Rayleigh path does from one matched length to the next.
  double logLikelihoodRatio(double power) const {
    return levels_.powerLogLikelihoodRatio(power, degreesOfFreedom_);
  }
  double degreesOfFreedom() const { return degreesOfFreedom_; }

 private:
  void addUpAfresh();

  LevelTracker levels_;
  int piece_;        // frames of a short sum, as asked
  int pieceLength_ = 1;  // as used: no longer than the matched length
  Ring<std::complex<float>> frames_;  // the last frames
  Ring<double> pieces_;               // the powers of the short sums, by frame
  Ring<double> powers_;               // the statistic, by frame
  std::int64_t count_ = 0;
  int sumLength_ = 1;
  int averaged_ = 1;  // short sums averaged
  std::complex<double> pieceSum_{};
  double powerSum_ = 0;
  int sinceExact_ = 0;
  double degreesOfFreedom_ = 1;
};

}  // namespace sv::robust
