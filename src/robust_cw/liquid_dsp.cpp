#include "robust_cw/liquid_dsp.h"

// liquid-dsp's C header takes std::complex for its complex types once <complex> is in.
#include <liquid/liquid.h>

#include <algorithm>
#include <cassert>
#include <complex>
#include <mutex>
#include <numbers>
#include <numeric>

namespace sv::robust {

namespace {

std::vector<float> DesignKaiserLowPass(double transition, double cutoff, double stopDb) {
  const unsigned length =
      estimate_req_filter_len(static_cast<float>(transition), static_cast<float>(stopDb)) | 1u;
  std::vector<float> taps(length);
  liquid_firdes_kaiser(length, static_cast<float>(cutoff), static_cast<float>(stopDb), 0,
                       taps.data());
  const double sum = std::accumulate(taps.begin(), taps.end(), 0.0);
  for (float& t : taps) t = static_cast<float>(t / sum);
  return taps;
}

struct KaiserDesign {
  double transition, cutoff, stopDb;
  std::vector<float> taps;
};

// A skimmer builds the same few filters for every station: the window's Bessel function over
// every tap made most of its start-up time.
constexpr std::size_t kKeptDesigns = 16;

}  // namespace

std::vector<float> KaiserLowPass(double transition, double cutoff, double stopDb) {
  static std::mutex mutex;
  static std::vector<KaiserDesign> designs;
  const std::lock_guard<std::mutex> lock(mutex);
  for (const KaiserDesign& d : designs) {
    if (d.transition == transition && d.cutoff == cutoff && d.stopDb == stopDb) return d.taps;
  }
  std::vector<float> taps = DesignKaiserLowPass(transition, cutoff, stopDb);
  if (designs.size() < kKeptDesigns) designs.push_back({transition, cutoff, stopDb, taps});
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

}  // namespace sv::robust
