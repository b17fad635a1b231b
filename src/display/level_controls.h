// The controls that set the plot's vertical scale (reference level, dB/div, trace 2 offset), its
// frequency range with the eleven axis labels, and the look of the plot (brightness, B/W, Small).
#pragma once

#include "audio/spectrum_state.h"
#include "core/decode_flags.h"
#include "core/main_form.h"
#include "display/plot_drawer.h"
#include "display/plot_points.h"
#include "display/trace_scaler.h"

namespace sv {

class LevelControls {
 public:
  // Installs the handlers of scrReflvl, scrdBdiv, scrT2Offset, txtFMax, txtFMin, lbldBdiv,
  // scrGridBrightness, scrBckBrightness, chkBW and chkSmall.
  LevelControls(MainForm& form, LevelState& level, const DecodeFlags& flags,
                SpectrumState& spectrum, TraceScaler& scaler, PlotDrawer& drawer);

  // Rescales the spectrum already held and draws it again: works while frozen, and in decode
  // mode runs the detector over that spectrum once more.
  void Redraw();

 private:
  void RelabelFrequencyAxis();

  MainForm& form_;
  LevelState& level_;
  const DecodeFlags& flags_;
  SpectrumState& spectrum_;
  TraceScaler& scaler_;
  PlotDrawer& drawer_;
};

}  // namespace sv
