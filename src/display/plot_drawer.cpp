#include "display/plot_drawer.h"

#include <cmath>

namespace sv {

namespace {

constexpr double kScaleOrigin = -100;  // a 100-unit margin around the 0..1000 plot
constexpr double kNormalScale = 1200;
constexpr double kSmallScale = 2400;  // same plot in the upper left quarter of the box
constexpr int kLastPoint = 8192;      // 8193 bins of the largest FFT
constexpr Color kWhite = 16777215;

bool Drawable(double x1, double y1, double x2, double y2) {
  return std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2);
}

}  // namespace

PlotDrawer::PlotDrawer(Canvas& picture1, const MainForm& form, const LevelState& level,
                       const PlotPoints& points, const SpectrumState& spectrum)
    : picture1_(picture1), form_(form), level_(level), points_(points), spectrum_(spectrum) {}

void PlotDrawer::DrawGraticule() {
  if (form_.chkOverWrite.checked()) return;
  picture1_.setBackColor(level_.BackColor);
  const double scale = form_.chkSmall.checked() ? kSmallScale : kNormalScale;
  picture1_.setScale(kScaleOrigin, kScaleOrigin, scale, scale);
  picture1_.clear();

  const Color grid = level_.GridColor;
  for (float x = 0; x <= 1000; x += 100) picture1_.line(x, 0, x, 1000, grid);
  for (float y = 0; y <= 1000; y += 125) picture1_.line(0, y, 1000, y, grid);
  picture1_.line(500, -20, 500, 1020, grid);
  picture1_.line(-20, 500, 1020, 500, grid);

  const double thresh = form_.Thresh.value();
  picture1_.line(0, thresh, 1000, thresh, kRed);
  const double cross = form_.CrossIt.value();
  picture1_.line(cross, 0, cross, 1000, kRed);
}

void PlotDrawer::DrawTraces(Color color) {
  Color trace1 = color;
  if (form_.chkBW.checked()) trace1 = form_.scrGridBrightness.value() > 127 ? kWhite : 0;
  const Color trace2 = form_.chkBW.checked() ? trace1 : kTrace2Color;

  DrawGraticule();

  const auto& x1 = points_.Trace1X;
  const auto& y1 = points_.Trace1Y;
  const auto& x2 = points_.Trace2X;
  const auto& y2 = points_.Trace2Y;
  // Trace 2's segment first, so trace 1 lies on top where they meet. Both lists end at the same
  // index; a point that cannot be drawn is skipped like a failed statement.
  for (int i = 1; i <= kLastPoint + 1; ++i) {
    if (spectrum_.ShowTrace2 && x2[i] != kEndMark && Drawable(x2[i - 1], y2[i - 1], x2[i], y2[i]))
      picture1_.line(x2[i - 1], y2[i - 1], x2[i], y2[i], trace2);
    if (i > kLastPoint || x1[i] == kEndMark) break;
    if (Drawable(x1[i - 1], y1[i - 1], x1[i], y1[i]))
      picture1_.line(x1[i - 1], y1[i - 1], x1[i], y1[i], trace1);
  }
}

void PlotDrawer::DrawThresholdLine() {
  const double t = form_.Thresh.value();
  picture1_.line(0, t, 1000, t, kRed);
}

}  // namespace sv
