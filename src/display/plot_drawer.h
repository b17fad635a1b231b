// The spectrum plot on Picture1: the 10 x 8 division graticule with the decoder's red threshold
// and cross lines, and the two traces as polylines from the points ScaleTraces prepared.
#pragma once

#include "audio/spectrum_state.h"
#include "core/main_form.h"
#include "core/ports.h"
#include "display/plot_points.h"

namespace sv {

class PlotDrawer {
 public:
  PlotDrawer(Canvas& picture1, const MainForm& form, const LevelState& level,
             const PlotPoints& points, const SpectrumState& spectrum);

  // Clears the plot and draws grid, centre, threshold and cross lines; does nothing while
  // Overwrite is checked, so successive traces pile up.
  void DrawGraticule();

  // The red threshold line across the plot at the value of Thresh, drawn even while Overwrite
  // is checked.
  void DrawThresholdLine();

  // The graticule, then trace 2 (when shown) and trace 1 segment by segment.
  void DrawTraces(Color color);

 private:
  Canvas& picture1_;
  const MainForm& form_;
  const LevelState& level_;
  const PlotPoints& points_;
  const SpectrumState& spectrum_;
};

}  // namespace sv
