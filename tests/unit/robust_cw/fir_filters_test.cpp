#include "robust_cw/fir_filters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

namespace sv::robust {
namespace {

TEST(Mixer, BringsAToneOfAnyPhaseToTheSameLevel) {
  // A real tone mixed to zero frequency and averaged over whole cycles of its mirror leaves
  // half its amplitude, whatever its phase: a quadrature part out of step with the in-phase
  // part would let the mirror in and make a mark's level swing with the phase it starts at.
  const struct {
    double rate;
    double hz;
  } cases[] = {{8000, 700}, {8000, 1000}, {12000, 400}, {11025, 613}};
  for (const auto& c : cases) {
    const int samples = static_cast<int>(std::lround(c.rate));  // a second: whole cycles
    for (const double phase : {0.0, 0.7, 1.6, 2.5}) {
      Mixer mixer(c.rate);
      mixer.setFrequency(c.hz);
      std::complex<double> sum;
      for (int n = 0; n < samples; ++n) {
        const double x = std::cos(2 * std::numbers::pi * c.hz * n / c.rate + phase);
        sum += std::complex<double>(mixer.mix(static_cast<float>(x)));
      }
      EXPECT_NEAR(std::abs(sum) / samples, 0.5, 0.005)
          << c.hz << " Hz at " << c.rate << " Hz, phase " << phase;
    }
  }
}

}  // namespace
}  // namespace sv::robust
