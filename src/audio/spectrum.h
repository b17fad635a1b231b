// The live spectrum: GetAudio turns a finished capture block into a transform, MergeBlock turns
// the transform into decibels and merges them into the live trace in the selected trace mode
// (Normal, Max Hold, Average). The scaling and drawing that complete DrawSpectrum belong to the
// display.
#pragma once

#include <cmath>

#include "audio/capture.h"
#include "audio/spectrum_state.h"
#include "core/decode_flags.h"
#include "core/main_form.h"

namespace sv {

// Level of one bin of the transform in dB; the 1e-7 puts a floor of -140 dB under empty bins.
inline double BinLevelDb(double re, double im) {
  return 20 * std::log10(std::sqrt(re * re + im * im) + 1e-7);
}

class Spectrum {
 public:
  // Installs the change handling of form.scrAVG (the averaging weight and its label).
  Spectrum(SpectrumState& state, MainForm& form, const DecodeFlags& flags);
  Spectrum(const Spectrum&) = delete;
  Spectrum& operator=(const Spectrum&) = delete;

  // Reads FftSize samples of the finished block into SampleRe (SampleIm zero) and transforms
  // them. While SettleHold is set nothing is read and the previous transform stays.
  void GetAudio(const Capture& capture);

  // Levels 20 log10(|X| + 1e-7) dB of bins 0 .. FftSize / 2 merged into Trace1. Bins above
  // keep their old levels; with no mode selected Trace1 stays as it is.
  void MergeBlock();

 private:
  SpectrumState& state_;
  MainForm& form_;
  const DecodeFlags& flags_;
};

}  // namespace sv
