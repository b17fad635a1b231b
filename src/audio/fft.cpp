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

// One butterfly on two points held in registers; the operations and their order are those of
// the classic program, so every intermediate value is rounded the same way.
[[gnu::always_inline]] inline void Butterfly(double& aRe, double& aIm, double& bRe, double& bIm,
                                             double ur, double ui) {
  const double tr = bRe * ur - bIm * ui;
  const double ti = bRe * ui + bIm * ur;
  bRe = aRe - tr;
  bIm = aIm - ti;
  aRe = aRe + tr;
  aIm = aIm + ti;
}

// Stage with half-span h, butterfly j of one block: point a[j] with b[j], the point h further on.
[[gnu::always_inline]] inline void Radix2(int j, double* __restrict aRe, double* __restrict aIm,
                                          double* __restrict bRe, double* __restrict bIm,
                                          const double* __restrict wr,
                                          const double* __restrict wi) {
  double pRe = aRe[j], pIm = aIm[j], qRe = bRe[j], qIm = bIm[j];
  Butterfly(pRe, pIm, qRe, qIm, wr[j], wi[j]);
  aRe[j] = pRe;
  aIm[j] = pIm;
  bRe[j] = qRe;
  bIm[j] = qIm;
}

// Stages with half-spans h and 2h together on the points pk = j + k h (k = 0..3) of one block
// of 4h: the first stage's butterflies (p0, p1) and (p2, p3), then the second stage's (p0, p2)
// and (p1, p3) on their results. That is exactly what the two stages do one after the other,
// with one pass over memory instead of two.
[[gnu::always_inline]] inline void Radix4(
    int j, int h, double* __restrict r0, double* __restrict i0, double* __restrict r1,
    double* __restrict i1, double* __restrict r2, double* __restrict i2, double* __restrict r3,
    double* __restrict i3, const double* __restrict w1r, const double* __restrict w1i,
    const double* __restrict w2r, const double* __restrict w2i) {
  double p0Re = r0[j], p0Im = i0[j], p1Re = r1[j], p1Im = i1[j];
  double p2Re = r2[j], p2Im = i2[j], p3Re = r3[j], p3Im = i3[j];
  Butterfly(p0Re, p0Im, p1Re, p1Im, w1r[j], w1i[j]);
  Butterfly(p2Re, p2Im, p3Re, p3Im, w1r[j], w1i[j]);
  Butterfly(p0Re, p0Im, p2Re, p2Im, w2r[j], w2i[j]);
  Butterfly(p1Re, p1Im, p3Re, p3Im, w2r[j + h], w2i[j + h]);
  r0[j] = p0Re;
  i0[j] = p0Im;
  r1[j] = p1Re;
  i1[j] = p1Im;
  r2[j] = p2Re;
  i2[j] = p2Im;
  r3[j] = p3Re;
  i3[j] = p3Im;
}

// One block of a stage, or of a pair of stages, for an even h. Each run of points is a separate
// argument of a function of its own, so that the compiler knows the runs do not overlap, and two
// twiddles are taken per step so that it pairs their butterflies into vector instructions.
[[gnu::noinline]] void Radix2Block(int h, double* __restrict aRe, double* __restrict aIm,
                                   double* __restrict bRe, double* __restrict bIm,
                                   const double* __restrict wr, const double* __restrict wi) {
  for (int j = 0; j < h; j += 2) {
    Radix2(j, aRe, aIm, bRe, bIm, wr, wi);
    Radix2(j + 1, aRe, aIm, bRe, bIm, wr, wi);
  }
}

[[gnu::noinline]] void Radix4Block(int h, double* __restrict r0, double* __restrict i0,
                                   double* __restrict r1, double* __restrict i1,
                                   double* __restrict r2, double* __restrict i2,
                                   double* __restrict r3, double* __restrict i3,
                                   const double* __restrict w1r, const double* __restrict w1i,
                                   const double* __restrict w2r, const double* __restrict w2i) {
  for (int j = 0; j < h; j += 2) {
    Radix4(j, h, r0, i0, r1, i1, r2, i2, r3, i3, w1r, w1i, w2r, w2i);
    Radix4(j + 1, h, r0, i0, r1, i1, r2, i2, r3, i3, w1r, w1i, w2r, w2i);
  }
}

// Within a stage every butterfly owns its two points, so a stage may run block by block and,
// inside a block, twiddle by twiddle without changing a single bit of the result.
void RunStage(int n, int h, const double* wr, const double* wi, double* re, double* im) {
  for (int block = 0; block < n; block += 2 * h) {
    double* r = re + block;
    double* i = im + block;
    if (h == 1)
      Radix2(0, r, i, r + 1, i + 1, wr, wi);
    else
      Radix2Block(h, r, i, r + h, i + h, wr, wi);
  }
}

void RunStagePair(int n, int h, const double* w1r, const double* w1i, const double* w2r,
                  const double* w2i, double* re, double* im) {
  for (int block = 0; block < n; block += 4 * h) {
    double* r = re + block;
    double* i = im + block;
    if (h == 1)
      Radix4(0, 1, r, i, r + 1, i + 1, r + 2, i + 2, r + 3, i + 3, w1r, w1i, w2r, w2i);
    else
      Radix4Block(h, r, i, r + h, i + h, r + 2 * h, i + 2 * h, r + 3 * h, i + 3 * h, w1r, w1i, w2r,
                  w2i);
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

  const double* wr = t.twiddleRe.data();
  const double* wi = t.twiddleIm.data();
  // Stages two at a time; an odd count leaves the last one, of half-span n / 2, on its own.
  int half = 1;
  for (; 4 * half <= n; half *= 4) {
    RunStagePair(n, half, wr + half - 1, wi + half - 1, wr + 2 * half - 1, wi + 2 * half - 1, re,
                 im);
  }
  if (2 * half == n) RunStage(n, half, wr + half - 1, wi + half - 1, re, im);
}

}  // namespace sv
