#include "ui/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "ui/twips.h"

namespace sv::ui {

QPoint PlaceOnDesktop(const Rect& outer, QSize size) {
  // In doubles until the position is known to lie near a screen: a stored position may be far
  // beyond what an int of pixels holds.
  const double x = outer.x / kUnitsPerPixel, y = outer.y / kUnitsPerPixel;
  const double w = std::max(size.width(), 1), h = std::max(size.height(), 1);
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect g = screen->geometry();
    if (x < g.x() + g.width() && x + w > g.x() && y < g.y() + g.height() && y + h > g.y())
      return {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
  }
  const QScreen* primary = QGuiApplication::primaryScreen();
  if (!primary) return {0, 0};
  const QRect g = primary->availableGeometry();
  const double left = std::clamp(x, double(g.x()), std::max(double(g.x()), g.x() + g.width() - w));
  const double top = std::clamp(y, double(g.y()), std::max(double(g.y()), g.y() + g.height() - h));
  return {static_cast<int>(std::lround(left)), static_cast<int>(std::lround(top))};
}

}  // namespace sv::ui
