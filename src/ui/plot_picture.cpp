#include "ui/plot_picture.h"

#include "display/plot_drawer.h"
#include "ui/qt_canvas.h"

namespace sv::ui {

QImage PlotPicture(const MainForm& form, const LevelState& level, const PlotPoints& points,
                   const SpectrumState& spectrum) {
  // A picture box of its own with the plot's placement: the canvas follows it for as long as
  // the canvas lives, and the form outlives this call anyway.
  PictureBox box(form.Picture1.rect());
  QtCanvas canvas(nullptr);
  canvas.bind(box);
  PlotDrawer(canvas, form, level, points, spectrum).DrawTraces(spectrum.TraceColor);
  return canvas.image().copy();
}

}  // namespace sv::ui
