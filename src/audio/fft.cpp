#include "audio/fft.h"

#include <array>
#include <cmath>
#include <mutex>
#include <vector>

namespace sv {

namespace {

constexpr double kPi = 3.14159;  // the six-digit pi of the classic program; its error is kept
constexpr int kMaxLog2 = 14;     // 16384, the largest power of two a 16-bit length can hold

// What the transform of one length needs besides the data: the exchanges of the bit-reversal
// pass in the order the reversed-carry counter makes them, and every stage's twiddle factors as
// the recurrence produces them. The stage whose butterflies span 2 * half points keeps its
// `half` factors at [half - 1, 2 * half - 1), so the whole table has n - 1 entries.
struct FftTables {
  std::vector<uint16_t> swapA, swapB;
  std::vector<double> twiddleRe, twiddleIm;
};

FftTables BuildTables(int log2n) {
  const int n = 1 << log2n;
  const int nd2 = n / 2;
  FftTables t;

  // Reversed-carry counter: j is the bit reverse of i, and each pair is exchanged once.
  int j = nd2;
  for (int i = 1; i <= n - 2; ++i) {
    if (i < j) {
      t.swapA.push_back(static_cast<uint16_t>(i));
      t.swapB.push_back(static_cast<uint16_t>(j));
    }
    int k = nd2;
    while (k <= j) {
      j -= k;
      k /= 2;
    }
    j += k;
  }

  // One cosine and one sine per stage; every further factor comes from the complex
  // multiplication recurrence, rounded after each step exactly as the transform would do it.
  t.twiddleRe.resize(n > 1 ? n - 1 : 0);
  t.twiddleIm.resize(t.twiddleRe.size());
  for (int half = 1; half < n; half *= 2) {
    double ur = 1, ui = 0;
    const double sr = std::cos(kPi / half);
    const double si = -std::sin(kPi / half);
    for (int w = 0; w < half; ++w) {
      t.twiddleRe[half - 1 + w] = ur;
      t.twiddleIm[half - 1 + w] = ui;
      const double temp = ur;
      ur = temp * sr - ui * si;
      ui = temp * si + ui * sr;
    }
  }
  return t;
}

// Built at the first transform of each length and kept for the program's life.
const FftTables& TablesFor(int log2n) {
  static std::array<std::once_flag, kMaxLog2 + 1> built;
  static std::array<FftTables, kMaxLog2 + 1> tables;
  std::call_once(built[log2n], [log2n] { tables[log2n] = BuildTables(log2n); });
  return tables[log2n];
}

// One butterfly; the operations and their order are those of the classic program, so that the
// rounding of every intermediate value is the same.
inline void Butterfly(double* __restrict re, double* __restrict im, int i, int ip, double ur,
                      double ui) {
  const double tr = re[ip] * ur - im[ip] * ui;
  const double ti = re[ip] * ui + im[ip] * ur;
  re[ip] = re[i] - tr;
  im[ip] = im[i] - ti;
  re[i] = re[i] + tr;
  im[i] = im[i] + ti;
}

// A stage of butterflies that span 2 * half points. Within a stage every butterfly owns its two
// points, so the order in which they run does not change any value. Narrow stages run twiddle
// by twiddle as written; wide ones walk the array block by block, which keeps the inner loop on
// consecutive points.
void RunStage(int n, int half, const double* __restrict wr, const double* __restrict wi,
              double* __restrict re, double* __restrict im) {
  const int span = 2 * half;
  if (half < 4) {
    for (int w = 0; w < half; ++w)
      for (int i = w; i < n; i += span) Butterfly(re, im, i, i + half, wr[w], wi[w]);
    return;
  }
  for (int block = 0; block < n; block += span) {
    double* __restrict aRe = re + block;
    double* __restrict aIm = im + block;
    double* __restrict bRe = aRe + half;
    double* __restrict bIm = aIm + half;
    for (int w = 0; w < half; ++w) {
      const double tr = bRe[w] * wr[w] - bIm[w] * wi[w];
      const double ti = bRe[w] * wi[w] + bIm[w] * wr[w];
      bRe[w] = aRe[w] - tr;
      bIm[w] = aIm[w] - ti;
      aRe[w] = aRe[w] + tr;
      aIm[w] = aIm[w] + ti;
    }
  }
}

}  // namespace

void ComputeFFT(int16_t n, double* re, double* im) {
  // Only powers of two can be transformed; anything else would index past the block.
  if (n <= 0 || (n & (n - 1)) != 0) return;
  int log2n = 0;
  while ((1 << log2n) < n) ++log2n;
  const FftTables& t = TablesFor(log2n);

  const size_t swaps = t.swapA.size();
  for (size_t s = 0; s < swaps; ++s) {
    const int a = t.swapA[s], b = t.swapB[s];
    const double tr = re[a], ti = im[a];
    re[a] = re[b];
    im[a] = im[b];
    re[b] = tr;
    im[b] = ti;
  }

  for (int half = 1; half < n; half *= 2)
    RunStage(n, half, t.twiddleRe.data() + half - 1, t.twiddleIm.data() + half - 1, re, im);
}

}  // namespace sv
