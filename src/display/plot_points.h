// Plot coordinates of the trace points, written by the scaling pass and drawn by the plot.
#pragma once

#include <array>

#include "audio/spectrum_state.h"

namespace sv {

constexpr double kEndMark = 10000;  // an X value of exactly this follows the last point

struct PlotPoints {
  std::array<double, kTraceSlots> Trace1X{};
  std::array<double, kTraceSlots> Trace1Y{};
  std::array<double, kTraceSlots> Trace2X{};
  std::array<double, kTraceSlots> Trace2Y{};
  float BinFreq = 0;  // frequency of the bin being scaled, Hz
  double BinY = 0;    // its trace-1 plot y
};

// Reference level, scale and colours of the plot.
struct LevelState {
  float RefLevel = 0;      // dB
  float DbPerDiv = 0;      // dB per division
  float Trace2Offset = 0;  // dB
  Color GridColor = 0;
  Color BackColor = 0;
};

// Told about every bin of every scaling pass: the CW detector and the centre tracking.
class BinListener {
 public:
  virtual ~BinListener() = default;
  // Start of a pass, before the frequency limits are checked.
  virtual void beginPass() = 0;
  // Bin i of the pass, after its trace-1 y and frequency are known (BinY, BinFreq in PlotPoints).
  virtual void bin(int32_t i) = 0;
  // After the bin loop of a pass that was not left early.
  virtual void endPass() = 0;
};

}  // namespace sv
