// The liquid-dsp objects the pieces use, each held by a small class that creates it, destroys
// it and says in plain words what it does, so that liquid-dsp's macro-made names
// (nco_crcf_..., liquid_firdes_...) stay in this file and its source.
#pragma once

#include <complex>
#include <cstddef>
#include <memory>
#include <span>
#include <vector>

struct nco_crcf_s;

namespace sv::robust {

// Taps of a linear-phase low-pass filter, Kaiser-windowed (liquid-dsp's design), as many as
// liquid-dsp estimates for a transition band of `transition` and a stop band `stopDb` down
// (made odd, so that the delay is a whole number of samples), cutoff in cycles per sample,
// unity gain at DC.
std::vector<float> KaiserLowPass(double transition, double cutoff, double stopDb);

// A numerically controlled oscillator that mixes real samples down to baseband.
class Nco {
 public:
  Nco();
  // Cycles per sample; the phase runs on from where it is.
  void setFrequency(double cyclesPerSample);
  // out[n] = in[n] x e^(-j phase(n)), the phase stepping once per sample; out holds in.size().
  void mixDown(std::span<const float> in, std::span<std::complex<float>> out);
  // Phase zero, frequency kept.
  void reset();

 private:
  struct Deleter {
    void operator()(nco_crcf_s* nco) const;
  };
  std::unique_ptr<nco_crcf_s, Deleter> nco_;
  double cyclesPerSample_ = 0;
};

}  // namespace sv::robust
