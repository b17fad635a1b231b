// The spectrum arrays and the values that describe them.
#pragma once

#include <array>
#include <cstdint>

#include "core/controls.h"

namespace sv {

constexpr int kMaxFftSize = 16384;
constexpr int kTraceSlots = 8194;  // bins 0..8192 plus one slot

struct SpectrumState {
  double FftSize = 0;      // N: one of 64 .. 16384
  int32_t SampleRate = 0;  // Hz, as the Rate box shows it
  std::array<double, kMaxFftSize + 1> SampleRe{};
  std::array<double, kMaxFftSize + 1> SampleIm{};
  double SampleValue = 0;
  std::array<double, kTraceSlots> Trace1{};  // live level per bin, dB
  std::array<double, kTraceSlots> Trace2{};  // stored level per bin, dB
  bool Trace2Stored = false;                 // Trace2 holds a stored trace
  Color TraceColor = 0;
  bool ShowTrace2 = false;
  bool TraceMath = false;
};

}  // namespace sv
