#include "cwgen/gaussian_source.h"

#include <bit>
#include <cmath>

namespace cwgen {

GaussianSource::GaussianSource(std::uint64_t seed) {
  // SplitMix64 spreads the seed over the whole state, as the xoshiro authors recommend; it
  // never yields an all-zero state.
  for (auto& word : state_) {
    seed += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = seed;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    word = z ^ (z >> 31);
  }
}

std::uint64_t GaussianSource::NextBits() {
  const std::uint64_t result = std::rotl(state_[1] * 5, 7) * 9;
  const std::uint64_t t = state_[1] << 17;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = std::rotl(state_[3], 45);
  return result;
}

double GaussianSource::NextUniform() {
  // The top 53 bits give every double in [-1, 1) on a grid of 2^-52.
  return static_cast<double>(NextBits() >> 11) * 0x1.0p-52 - 1.0;
}

double GaussianSource::Next() {
  if (haveSpare_) {
    haveSpare_ = false;
    return spare_;
  }
  double u = 0, v = 0, s = 0;
  do {
    u = NextUniform();
    v = NextUniform();
    s = u * u + v * v;
  } while (s >= 1.0 || s == 0.0);
  const double scale = std::sqrt(-2.0 * std::log(s) / s);
  spare_ = v * scale;
  haveSpare_ = true;
  return u * scale;
}

}  // namespace cwgen
