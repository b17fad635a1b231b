#include "robust_cw/liquid_dsp.h"

// liquid-dsp's C header takes std::complex for its complex types once <complex> is in.
#include <liquid/liquid.h>

#include <algorithm>
#include <cassert>
#include <complex>
#include <numbers>
#include <numeric>

namespace sv::robust {

std::vector<float> KaiserLowPass(double transition, double cutoff, double stopDb) {
  const unsigned length =
      estimate_req_filter_len(static_cast<float>(transition), static_cast<float>(stopDb)) | 1u;
  std::vector<float> taps(length);
  liquid_firdes_kaiser(length, static_cast<float>(cutoff), static_cast<float>(stopDb), 0,
                       taps.data());
  const double sum = std::accumulate(taps.begin(), taps.end(), 0.0);
  for (float& t : taps) t = static_cast<float>(t / sum);
  return taps;
}

void Nco::Deleter::operator()(nco_crcf_s* nco) const {
  nco_crcf_destroy(nco);
}

Nco::Nco() : nco_(nco_crcf_create(LIQUID_VCO)) {}

void Nco::setFrequency(double cyclesPerSample) {
  cyclesPerSample_ = cyclesPerSample;
  nco_crcf_set_frequency(nco_.get(), static_cast<float>(2 * std::numbers::pi * cyclesPerSample));
}

void Nco::mixDown(std::span<const float> in, std::span<std::complex<float>> out) {
  assert(out.size() >= in.size());
  nco_crcf_s* nco = nco_.get();
  for (std::size_t n = 0; n < in.size(); ++n) {
    // Both parts from the one phasor of this sample: a quadrature a sample ahead of the
    // in-phase part would let the tone's mirror in.
    std::complex<float> phasor;
    nco_crcf_cexpf(nco, &phasor);
    out[n] = {in[n] * phasor.real(), -in[n] * phasor.imag()};
    nco_crcf_step(nco);
  }
}

void Nco::reset() {
  nco_crcf_reset(nco_.get());  // which also sets the frequency to zero
  setFrequency(cyclesPerSample_);
}

void FirDecimator::Deleter::operator()(firdecim_crcf_s* decimator) const {
  firdecim_crcf_destroy(decimator);
}

FirDecimator::FirDecimator(int factor, std::vector<float> taps)
    : decimator_(firdecim_crcf_create(static_cast<unsigned>(factor), taps.data(),
                                      static_cast<unsigned>(taps.size()))),
      factor_(factor),
      length_(taps.size()) {}

void FirDecimator::process(const std::complex<float>* in, std::size_t outputs,
                           std::complex<float>* out) {
  // liquid-dsp takes a non-const input, which it only reads.
  firdecim_crcf_execute_block(decimator_.get(), const_cast<std::complex<float>*>(in),
                              static_cast<unsigned>(outputs), out);
}

void FirDecimator::reset() {
  firdecim_crcf_reset(decimator_.get());
}

}  // namespace sv::robust
