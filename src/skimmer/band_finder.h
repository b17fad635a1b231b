// The keyed tones of the whole band, spectrum after spectrum: the robust decoder's tone finder
// (a keyedness score per bin, which leaves out noise and steady carriers) taken over the noise
// around each bin and read for every local peak instead of the best one. A peak near a far
// stronger one is the stronger one's keying sidebands or window leakage, not a station.
#pragma once

#include <cmath>
#include <memory>
#include <span>
#include <vector>

#include "robust_cw/tone_finder.h"

namespace sv::skimmer {

class BandFinder {
 public:
  // A working rate from 8000 to 192000 Hz, the band within half of it; `historySeconds`: how
  // far back aloneFor() can look.
  BandFinder(int workingRate, double lowHz, double highHz, double historySeconds);

  // Takes working samples until a spectrum is complete or the samples end; returns how many it
  // took. Allocates nothing.
  std::size_t process(std::span<const float> working) {
    const std::size_t taken = search_.process(working);
    if (search_.newSpectrum()) rank();
    return taken;
  }
  // Whether the last process() took in a new spectrum, and candidates() are new.
  bool newSpectrum() const { return search_.newSpectrum(); }
  void reset();

  // The keyed tones of the last spectrum above the noise, strongest first.
  std::span<const robust::ToneFinder::Candidate> candidates() const { return candidates_; }
  // The keying score of the last spectrum at a frequency, over the noise around it.
  double scoreAt(double hz) const {
    const auto b = static_cast<std::size_t>(std::lround(hz / search_.binHz()));
    return b < scores_.size() ? scores_[b] : 0;
  }
  // How far back the past near a frequency holds only its own tone, noise and steady carriers:
  // back to the last spectrum on which its score stood below `ownQuiet` while another tone
  // between `apartHz` and `hearHz` from it keyed (scored `quiet` or more). The whole history
  // when there was none.
  double aloneFor(double hz, double ownQuiet, double quiet, double apartHz, double hearHz) const;
  double binHz() const { return search_.binHz(); }
  int spectra() const { return search_.spectra(); }
  double secondsPerSpectrum() const { return search_.secondsPerSpectrum(); }

 private:
  void rank();
  void normalise(int first, int last);
  // The noise's level in the scores of bins first..last.
  double local(int first, int last);

  robust::ToneFinder search_;
  double lowHz_, highHz_;
  std::vector<double> scores_;  // by bin, this spectrum, over the local level
  std::vector<double> local_;   // the local level of each bin
  std::vector<double> window_;  // scratch for its median
  std::vector<double> levels_;  // scratch for the loud level
  std::vector<robust::ToneFinder::Candidate> candidates_;
  // The scores of the last spectra, a row of scores_ per spectrum, the newest at historyPos_.
  std::vector<float> history_;
  std::size_t historyRows_ = 0;
  std::size_t historyPos_ = 0;
  std::size_t historyFilled_ = 0;
};

}  // namespace sv::skimmer
