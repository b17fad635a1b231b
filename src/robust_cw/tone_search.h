// Finds the keyed tone: short spectra of the working-rate signal, and per frequency bin a running
// mean and spread of the power over the last seconds. A keyed tone swings between the noise and
// its mark level, so its spread is large; noise spreads only as much as its own level, and a
// steady carrier hardly at all, so neither is taken for a signal.
#pragma once

#include <vector>

#include "robust_cw/small_fft.h"

namespace sv::robust {

struct ToneCandidate {
  double hz = 0;
  // Keying strength over the noise level of one bin: about 1 for noise, 10 and more for a
  // keyed tone that a listener copies easily.
  double score = 0;
};

class ToneSearch {
 public:
  // `sampleRate`: the working rate; the search covers lowHz..highHz.
  ToneSearch(double sampleRate, double lowHz, double highHz);

  // One working-rate sample; true when a new spectrum has been taken in.
  bool push(float x);
  void reset();

  // The strongest keyed tone between loHz and hiHz, its frequency refined between bins.
  ToneCandidate best(double loHz, double hiHz) const;
  // The keying strength at a frequency (its nearest bin).
  double scoreAt(double hz) const;
  // Spectra taken in since the last reset.
  int spectra() const { return spectra_; }
  double binHz() const { return binHz_; }
  double secondsPerSpectrum() const { return hop_ / sampleRate_; }

 private:
  double binScore(int bin) const;
  double refine(int bin) const;
  void updateNoiseLevel();

  double sampleRate_;
  int size_;
  int hop_;
  double binHz_;
  int firstBin_, lastBin_;
  SmallFft fft_;
  std::vector<float> window_;
  std::vector<float> history_;  // the last size_ samples, oldest first from historyPos_
  int historyPos_ = 0;
  int sinceSpectrum_ = 0;
  std::vector<float> workRe_, workIm_;
  std::vector<double> mean_, meanSquare_;  // running power statistics per bin
  std::vector<double> sorted_;             // scratch for the noise level
  double weight_ = 0;                      // sum of the running weights, for the start
  double noiseLevel_ = 0;                  // median bin mean power
  int spectra_ = 0;
  int skipped_ = 0;  // spectra left out in a row as crashes
};

}  // namespace sv::robust
