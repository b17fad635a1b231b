/*
 * Checks the in-place transform ComputeFFT against a literal reference and against spectra known
 * in advance. ClassicFFT first reorders its input through ClassicBitReversal and then combines it
 * stage by stage, so both work on the caller's arrays. RandomBlock supplies the data with guard
 * values behind it, which reveal writes past the end. The last test checks the reference's
 * reordering on its own.
 */
#include "audio/fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

#include "core/numbers.h"

namespace sv {
namespace {

// The classic three-loop program written out literally, with 16-bit indices, halvings rounded
// to the nearest even integer and the six-digit pi, kept here as the yardstick for the fast
// transform.
void ClassicBitReversal(int16_t N, double* Re, double* Im) {
  const int16_t ND2 = static_cast<int16_t>(RoundHalfEven(N / 2.0));
  int16_t J = ND2;
  for (int16_t I = 1; I <= N - 2; ++I) {
    if (I < J) {
      std::swap(Re[I], Re[J]);
      std::swap(Im[I], Im[J]);
    }
    int16_t K = ND2;
    // Adds one to J from the top bit down: set bits are cleared until a clear one is found, which
    // the line after the loop sets. The outer loop ends at N - 2, so J never has all its bits set
    // here and K cannot sink to 0, which would loop forever.
    while (K <= J) {
      J = static_cast<int16_t>(J - K);
      K = static_cast<int16_t>(RoundHalfEven(K / 2.0));
    }
    J = static_cast<int16_t>(J + K);
  }
}

void ClassicFFT(int16_t N, double* Re, double* Im) {
  const double PI = 3.14159;
  const int16_t NM1 = static_cast<int16_t>(N - 1);
  // The quotient of two logarithms can miss the whole number by a rounding error, so it is
  // rounded: 64 gives 6 stages, 1 gives none.
  const int16_t M = static_cast<int16_t>(RoundHalfEven(std::log(N) / std::log(2)));
  ClassicBitReversal(N, Re, Im);
  for (int16_t L = 1; L <= M; ++L) {
    const int16_t LE = static_cast<int16_t>(RoundHalfEven(std::pow(2.0, L)));
    const int16_t LE2 = static_cast<int16_t>(RoundHalfEven(LE / 2.0));
    double UR = 1;
    double UI = 0;
    // One rotation step of this stage. UR and UI start at 1 and 0 and are multiplied by it
    // repeatedly, so their rounding errors build up in a fixed order that a bit-for-bit match has
    // to reproduce.
    const double SR = std::cos(PI / LE2);
    const double SI = -std::sin(PI / LE2);
    for (int16_t J = 1; J <= LE2; ++J) {
      for (int16_t I = static_cast<int16_t>(J - 1); I <= NM1; I = static_cast<int16_t>(I + LE)) {
        const int16_t IP = static_cast<int16_t>(I + LE2);
        const double TR = Re[IP] * UR - Im[IP] * UI;
        const double TI = Re[IP] * UI + Im[IP] * UR;
        // The differences come first because the two sums below overwrite Re[I] and Im[I].
        Re[IP] = Re[I] - TR;
        Im[IP] = Im[I] - TI;
        Re[I] = Re[I] + TR;
        Im[I] = Im[I] + TI;
      }
      // UI needs the old UR, which the next line replaces.
      const double T = UR;
      UR = T * SR - UI * SI;
      UI = T * SI + UI * SR;
    }
  }
}

constexpr int kGuard = 8;  // elements past the block that must stay as they were
// Far outside the input range of -1 to 1.
constexpr double kSentinel = 12345.678;

enum class Input { Complex, RealOnly, Quantised };

// A block of n random points followed by kGuard sentinels.
std::pair<std::vector<double>, std::vector<double>> RandomBlock(int n, Input kind,
                                                                std::mt19937_64& rng) {
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  std::uniform_int_distribution<int> sample(-32768, 32767);
  std::vector<double> re(n + kGuard, kSentinel), im(n + kGuard, kSentinel);
  for (int i = 0; i < n; ++i) {
    switch (kind) {
      case Input::Complex:
        re[i] = uniform(rng);
        im[i] = uniform(rng);
        break;
      case Input::RealOnly:
        re[i] = uniform(rng);
        im[i] = 0;
        break;
      case Input::Quantised:  // what the capture delivers: 16-bit samples / 32768
        // Division by a power of two is exact, so the values run from -1 to 32767/32768 without
        // rounding.
        re[i] = sample(rng) / 32768.0;
        im[i] = 0;
        break;
    }
  }
  return {re, im};
}

// The seed is fixed, so a failure can be repeated, while each round still draws fresh data.
TEST(ComputeFFT, MatchesTheClassicProgramBitForBitAtEveryLength) {
  std::mt19937_64 rng(20240611);
  for (int n = 1; n <= 16384; n *= 2) {
    for (Input kind : {Input::Complex, Input::RealOnly, Input::Quantised}) {
      // Twice per length: the second call runs on the tables the first one built.
      for (int round = 0; round < 2; ++round) {
        auto [re, im] = RandomBlock(n, kind, rng);
        // Copies are taken before either transform runs, since both overwrite their input.
        auto expectedRe = re, expectedIm = im;
        ClassicFFT(static_cast<int16_t>(n), expectedRe.data(), expectedIm.data());
        ComputeFFT(static_cast<int16_t>(n), re.data(), im.data());
        // Comparing bytes also tells 0.0 from -0.0, which == would not, and the size includes the
        // guard elements.
        ASSERT_EQ(std::memcmp(re.data(), expectedRe.data(), re.size() * sizeof(double)), 0)
            << "n=" << n << " kind=" << static_cast<int>(kind) << " round=" << round;
        ASSERT_EQ(std::memcmp(im.data(), expectedIm.data(), im.size() * sizeof(double)), 0)
            << "n=" << n << " kind=" << static_cast<int>(kind) << " round=" << round;
      }
    }
  }
}

TEST(ComputeFFT, LeavesElementsFromNOnUntouched) {
  std::mt19937_64 rng(7);
  for (int n : {64, 2048, 16384}) {
    auto [re, im] = RandomBlock(n, Input::Complex, rng);
    ComputeFFT(static_cast<int16_t>(n), re.data(), im.data());
    for (int i = n; i < n + kGuard; ++i) {
      EXPECT_EQ(re[i], kSentinel) << "n=" << n << " i=" << i;
      EXPECT_EQ(im[i], kSentinel) << "n=" << n << " i=" << i;
    }
  }
}

TEST(ComputeFFT, UnitImpulseGivesAFlatSpectrum) {
  std::vector<double> re(64, 0.0), im(64, 0.0);
  re[0] = 1;
  ComputeFFT(64, re.data(), im.data());
  for (int k = 0; k < 64; ++k) {
    // Exact equality holds because each butterfly only adds or subtracts zeros from the 1,
    // whatever the twiddle angles are.
    EXPECT_EQ(re[k], 1.0) << k;
    EXPECT_EQ(im[k], 0.0) << k;
  }
}

TEST(ComputeFFT, CosineAtBinFourOf64PeaksAtFourAndSixty) {
  std::vector<double> re(64), im(64, 0.0);
  // A real cosine splits its 64 points evenly between bin 4 and its mirror 64 - 4 = 60, hence 32
  // in each.
  for (int n = 0; n < 64; ++n) re[n] = std::cos(2 * std::numbers::pi * 4 * n / 64);
  ComputeFFT(64, re.data(), im.data());
  for (int k = 0; k < 64; ++k) {
    const double magnitude = std::hypot(re[k], im[k]);
    // The six-digit pi bends the twiddle angles slightly, hence the tolerance.
    if (k == 4 || k == 60)
      EXPECT_NEAR(magnitude, 32.0, 1e-3) << k;
    else
      EXPECT_NEAR(magnitude, 0.0, 1e-3) << k;
  }
}

TEST(ComputeFFT, LengthsThatAreNotAPowerOfTwoChangeNothing) {
  for (int16_t n : {int16_t{0}, int16_t{-64}, int16_t{3}, int16_t{100}, int16_t{32767}}) {
    // 32768 elements give even the length 32767 room.
    std::vector<double> re(32768, 0.25), im(32768, -0.5);
    ComputeFFT(n, re.data(), im.data());
    EXPECT_EQ(re, std::vector<double>(32768, 0.25)) << n;
    EXPECT_EQ(im, std::vector<double>(32768, -0.5)) << n;
  }
}

// The yardstick's reordering must be the true bit reversal for the comparison above to prove
// anything about the fast transform's: index 0 and N - 1 stay, every other pair swaps once.
TEST(ClassicBitReversal, PutsEveryPointAtItsBitReversedIndex) {
  for (int n = 64; n <= 16384; n *= 2) {
    int bits = 0;
    while ((1 << bits) < n) ++bits;
    std::vector<double> re(n), im(n);
    for (int i = 0; i < n; ++i) {
      // Each point carries its own index, negated in the imaginary part, so a swap made in only
      // one array shows up.
      re[i] = i;
      im[i] = -i;
    }
    ClassicBitReversal(static_cast<int16_t>(n), re.data(), im.data());
    EXPECT_EQ(re[0], 0);
    EXPECT_EQ(re[n - 1], n - 1);
    for (int i = 0; i < n; ++i) {
      int reversed = 0;
      // Moves bit b to the mirrored place: with 6 bits, 6 (000110) becomes 24 (011000).
      for (int b = 0; b < bits; ++b) reversed |= ((i >> b) & 1) << (bits - 1 - b);
      ASSERT_EQ(re[i], reversed) << "n=" << n << " i=" << i;
      ASSERT_EQ(im[i], -reversed) << "n=" << n << " i=" << i;
    }
  }
}

}  // namespace
}  // namespace sv
