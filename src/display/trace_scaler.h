// ScaleTraces: maps the dB levels of trace 1 (or the trace difference) and trace 2 onto the
// 0..1000 plot space, one point per bin from Freq-Min to Freq-Max, and hands every bin to the
// CW detector on the way.
#pragma once

#include <cstdint>

#include "audio/spectrum_state.h"
#include "core/main_form.h"
#include "display/plot_points.h"

namespace sv {

// The trace-1 level (dB) that ScaleTraces draws at plot y, before the clamp to the plot.
double TraceLevelAtPlotY(double y, const LevelState& level);

class TraceScaler {
 public:
  // Reads the frequency limits from form.txtFMin / form.txtFMax; writes only `points`.
  TraceScaler(const SpectrumState& spectrum, const LevelState& level, const MainForm& form,
              PlotPoints& points);

  // The detector and the centre tracking; nullptr for none.
  void setBinListener(BinListener* listener) { listener_ = listener; }

  // One scaling pass over bins 0..lastBin (callers pass FftSize / 2). Allocates nothing.
  void ScaleTraces(int32_t lastBin);

 private:
  const SpectrumState& spectrum_;
  const LevelState& level_;
  const MainForm& form_;
  PlotPoints& points_;
  BinListener* listener_ = nullptr;
};

}  // namespace sv
