// Finds the keyed tones in a band: short spectra of the working-rate signal, and per frequency
// bin a running mean and spread of the power over the last seconds. A keyed tone swings between
// the noise and its mark level, so its spread is large; noise spreads only as much as its own
// level, and a steady carrier hardly at all, so neither is taken for a signal. After every
// spectrum each peak of that keying score in the band is a candidate, strongest first.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "robust_cw/built.h"
#include "robust_cw/real_spectrum.h"

namespace sv::robust {

class ToneFinder {
 public:
  struct Candidate {
    double hz = 0;
    // Keying strength over the noise level of one bin: about 1 for noise, 10 and more for a
    // keyed tone that a listener copies easily.
    double score = 0;
  };

  // Searches lowHz..highHz of a signal at `workingRate` (4000 to 384000 Hz); keeps at most
  // `mostCandidates` candidates.
  static Built<ToneFinder> Make(int workingRate, double lowHz, double highHz,
                                std::size_t mostCandidates = 64);

  // Takes working samples until a spectrum is complete or the samples end; returns how many it
  // took. Allocates nothing.
  std::size_t process(std::span<const float> working);
  // Whether the last process() took in a new spectrum (a crash's is left out).
  bool newSpectrum() const { return newSpectrum_; }
  // How many times the noise floor of the whole band has risen, told with the spectrum where it
  // has stood raised for two thirds of a second (the statistics start afresh from it sooner,
  // once it outlasts a crash); 1 elsewhere.
  double noiseRise() const { return noiseRise_; }
  void reset();

  // Every peak of the keying score in the band after the last spectrum, strongest first, each
  // refined between bins. Ranked when first asked for after a spectrum: a decoder that follows
  // one tone asks only for the best.
  std::span<const Candidate> candidates() const;
  // The strongest keyed tone between loHz and hiHz, its frequency refined between bins.
  Candidate best(double loHz, double hiHz) const;
  // The keying strength at a frequency (its nearest bin).
  double scoreAt(double hz) const;

  // Spectra taken in since the last reset, or since the noise stepped up.
  int spectra() const { return spectra_; }
  double binHz() const { return binHz_; }
  int spectrumSize() const { return spectrum_.size(); }
  double secondsPerSpectrum() const { return static_cast<double>(hop_) / workingRate_; }

 private:
  ToneFinder(int workingRate, double lowHz, double highHz, std::size_t mostCandidates);
  bool takeSpectrum();
  bool isCrash();
  bool medianPowerAbove(double level) const;
  double medianPower();
  void restartStatistics();
  void followRise();
  void updateNoiseLevel();
  double binScore(int bin) const;
  double refine(int bin) const;
  void findCandidates() const;

  int workingRate_;
  int size_;
  int hop_;
  double binHz_;
  int firstBin_, lastBin_;
  RealSpectrum spectrum_;
  std::vector<float> window_;
  std::vector<float> history_;  // the last size_ samples, oldest first from historyPos_
  int historyPos_ = 0;
  int sinceSpectrum_ = 0;
  bool newSpectrum_ = false;
  double noiseRise_ = 1;
  double floorBefore_ = 0;  // the noise level before a rise being followed; 0: none
  int raisedFor_ = 0;       // spectra the floor has stood raised
  std::vector<double> power_;              // of the spectrum just taken
  std::vector<double> mean_, meanSquare_;  // running power statistics per bin
  std::vector<double> sorted_;             // scratch for the medians
  std::vector<double> scores_;             // per bin, after the last spectrum
  double weight_ = 0;                      // sum of the running weights, for the start
  double noiseLevel_ = 0;                  // median bin mean power
  int spectra_ = 0;
  int skipped_ = 0;                    // spectra left out in a row as crashes
  mutable std::vector<Candidate> candidates_;  // every peak's room, the ranked ones first
  std::size_t mostCandidates_;
  mutable std::size_t found_ = 0;
  mutable bool ranked_ = true;  // the candidates are those of the last spectrum
};

}  // namespace sv::robust
