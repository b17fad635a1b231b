// The spectrum plot as a picture, drawn by the window's own drawing code onto the window's own
// canvas class at the plot's size, for a command that has no window.
#pragma once

#include <QImage>

#include "audio/spectrum_state.h"
#include "core/main_form.h"
#include "display/plot_points.h"

namespace sv::ui {

// The plot of `form.Picture1`'s size with the graticule and the traces of the last scaling
// pass, pixel for pixel as the window shows them. Needs a QApplication.
QImage PlotPicture(const MainForm& form, const LevelState& level, const PlotPoints& points,
                   const SpectrumState& spectrum);

}  // namespace sv::ui
