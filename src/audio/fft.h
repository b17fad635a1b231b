// ComputeFFT: the in-place complex radix-2 decimation-in-time transform of one captured block.
#pragma once

#include <cstdint>

namespace sv {

// Forward transform X(k) = sum x(n) e^(-i 2 pi k n / N) of re[0..n-1] + i im[0..n-1], in place,
// without 1/N scaling: a full-scale sine at a bin centre gives about N/2 in that bin.
//
// The result is bit-for-bit that of the classic three-loop program: bit reversal by a
// reversed-carry counter, then log2(N) butterfly stages whose twiddle factor is advanced by
// complex multiplication from cos/sin of 3.14159 / (half the butterfly span). That pi of six
// digits and the growing angle error of the recurrence are part of the result.
//
// n must be a power of two from 1 to 16384 (the analyser uses 64 .. 16384); any other length
// leaves the arrays as they are. Elements from index n on are never touched. The first call for
// a length builds its twiddle and swap tables; later calls allocate nothing.
void ComputeFFT(int16_t n, double* re, double* im);

}  // namespace sv
