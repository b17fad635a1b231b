#include "ui/plot_picture.h"

#include <QBuffer>
#include <QLabel>
#include <QPainter>

#include "display/plot_drawer.h"
#include "ui/control_views.h"
#include "ui/form_fonts.h"
#include "ui/qt_canvas.h"
#include "ui/twips.h"

namespace sv::ui {

namespace {

QLabel* CaptionView(const Label& model, QWidget* sheet, Qt::Alignment alignment) {
  auto* view = new QLabel(QString::fromStdString(model.caption()), sheet);
  view->setAlignment(alignment);
  return view;
}

}  // namespace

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

QImage ScaledPlotPicture(const MainForm& form, const QImage& plot) {
  // A stand-in for the window's client area, holding copies of the captions that lie round the
  // plot, in the window's alignments and places.
  QWidget sheet;
  sheet.setFont(FormFont(sheet.font()));
  const QRect plotPlace = ToPixels(form.Picture1.rect());
  QRect used = plotPlace;
  const QFont axisFont = AxisCaptionFont(sheet.font());
  for (const Label& model : form.Label9) {
    QLabel* view = CaptionView(model, &sheet, Qt::AlignHCenter | Qt::AlignTop);
    view->setFont(axisFont);
    view->setGeometry(ToPixels(model.rect()));
    used |= view->geometry();
  }
  QLabel* perDivision = CaptionView(form.lbldBdiv, &sheet, Qt::AlignRight | Qt::AlignVCenter);
  PlaceCaptioned(form.lbldBdiv, perDivision, true);
  // The reference level lives on the setup panel, far from the plot; the picture sets it under
  // the dB per division, so that the level scale can be read off the picture alone.
  QLabel* reference = CaptionView(form.lblReflvl, &sheet, Qt::AlignRight | Qt::AlignVCenter);
  PlaceCaptioned(form.lblReflvl, reference, true);
  reference->move(perDivision->geometry().right() - reference->width() + 1,
                  perDivision->geometry().bottom() + 1);
  used |= perDivision->geometry() | reference->geometry();

  const QSize size(used.right() + 1 + plotPlace.left(), used.bottom() + 1);
  sheet.resize(size);
  QImage picture(size, QImage::Format_RGB32);
  sheet.render(&picture);
  // The plot last and whole, over any caption's empty margin that reaches into it.
  QPainter(&picture).drawImage(plotPlace.topLeft(), plot);
  return picture;
}

std::string PngBytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

}  // namespace sv::ui
