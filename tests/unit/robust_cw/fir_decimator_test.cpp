#include "robust_cw/fir_decimator.h"

#include <gtest/gtest.h>

#include <bit>
#include <complex>
#include <cstdint>
#include <random>
#include <vector>

namespace sv::robust {
namespace {

using Samples = std::vector<std::complex<float>>;

// The direct form: each output's window, zeros before the first sample, weighed and added up
// from the oldest sample to the newest in single precision.
Samples Direct(int factor, const std::vector<float>& taps, const Samples& in) {
  Samples out;
  for (std::size_t k = 0; k * factor < in.size(); ++k) {
    float re = 0, im = 0;
    for (std::size_t m = taps.size(); m-- > 0;) {
      const auto at = static_cast<std::int64_t>(k * factor) - static_cast<std::int64_t>(m);
      const std::complex<float> x = at >= 0 ? in[static_cast<std::size_t>(at)] : 0.0f;
      const float wre = taps[m] * x.real(), wim = taps[m] * x.imag();
      re += wre;
      im += wim;
    }
    out.emplace_back(re, im);
  }
  return out;
}

// Through the decimator in calls of uneven sizes.
Samples Decimated(FirDecimator& decimator, const Samples& in) {
  const std::size_t factor = static_cast<std::size_t>(decimator.factor());
  Samples out(in.size() / factor);
  const std::size_t calls[] = {1, 3, 0, 7, 2, 64, 5};
  std::size_t done = 0;
  for (std::size_t c = 0; done < out.size(); ++c) {
    const std::size_t n = std::min(calls[c % std::size(calls)], out.size() - done);
    decimator.process(in.data() + done * factor, n, out.data() + done);
    done += n;
  }
  return out;
}

void ExpectSameBits(const Samples& got, const Samples& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t k = 0; k < got.size(); ++k) {
    ASSERT_EQ(std::bit_cast<std::uint64_t>(got[k]), std::bit_cast<std::uint64_t>(want[k]))
        << "output " << k << ": " << got[k] << " against " << want[k];
  }
}

TEST(FirDecimator, AddsUpEachWindowAsTheDirectFormToTheBit) {
  struct Case {
    int factor;
    std::size_t length;
  };
  // The channel's stages (2 and 4, odd lengths), a window shorter than a step, a single tap,
  // lengths that leave an odd count of open sums.
  const Case cases[] = {{2, 13}, {4, 185}, {4, 123}, {4, 3}, {3, 1}, {1, 8}, {5, 22}, {2, 6}};
  std::mt19937 random(7);
  std::uniform_real_distribution<float> uniform(-1, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "factor " << c.factor << ", " << c.length << " taps");
    // Taps without symmetry, so that a window read backwards shows.
    std::vector<float> taps(c.length);
    for (float& t : taps) t = uniform(random);
    Samples in(static_cast<std::size_t>(c.factor) * 300);
    for (auto& x : in) x = {uniform(random), uniform(random)};
    FirDecimator decimator(c.factor, taps);
    EXPECT_EQ(decimator.delay(), (static_cast<double>(c.length) - 1) / 2);
    ExpectSameBits(Decimated(decimator, in), Direct(c.factor, taps, in));
    // A reset forgets everything: the same input gives the same output again.
    decimator.reset();
    ExpectSameBits(Decimated(decimator, in), Direct(c.factor, taps, in));
  }
}

}  // namespace
}  // namespace sv::robust
