#pragma once

#include <cstdint>

namespace cwgen {

// Standard normal random numbers whose sequence for a given seed does not depend on the
// standard library (the std distributions leave their algorithms to each library), so a clip
// made with a seed sounds the same wherever it is made. Marsaglia's polar method on top of
// xoshiro256** (Blackman and Vigna), which is several times faster than std::mt19937_64 and
// keeps a minute of noise at 48 kHz within a few tens of milliseconds.
class GaussianSource {
 public:
  explicit GaussianSource(std::uint64_t seed);

  double Next();

 private:
  std::uint64_t NextBits();
  double NextUniform();  // uniform in [-1, 1)

  std::uint64_t state_[4];
  double spare_ = 0;
  bool haveSpare_ = false;
};

}  // namespace cwgen
