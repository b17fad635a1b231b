// The spectrum plot as a picture, drawn by the window's own drawing code onto the window's own
// canvas class at the plot's size, for a command that has no window.
#pragma once

#include <QImage>
#include <string>

#include "audio/spectrum_state.h"
#include "core/main_form.h"
#include "display/plot_points.h"

namespace sv::ui {

// The plot of `form.Picture1`'s size with the graticule and the traces of the last scaling
// pass, pixel for pixel as the window shows them. Needs a QApplication.
QImage PlotPicture(const MainForm& form, const LevelState& level, const PlotPoints& points,
                   const SpectrumState& spectrum);

// `plot` (a PlotPicture of `form`) with its scale round it, as the window's top left corner shows
// them: the plot at its place in the window, the frequency captions under it and the dB per
// division at its right where the window has them, the reference level under that one. The
// captions are the texts the form's labels hold, set in the window's type and colours; the
// picture ends a plot margin right of the last caption and at the foot of the frequency captions.
// Needs a QApplication.
QImage ScaledPlotPicture(const MainForm& form, const QImage& plot);

// The bytes of a PNG file of `image`.
std::string PngBytes(const QImage& image);

}  // namespace sv::ui
