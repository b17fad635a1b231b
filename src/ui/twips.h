// Layout units of 1/1440 inch to device-independent pixels (96 per inch); Qt scales those for
// high-dpi screens.
#pragma once

#include <QColor>
#include <QRect>
#include <cmath>

#include "core/controls.h"

namespace sv::ui {

constexpr double kUnitsPerPixel = 15;

inline int ToPixels(double units) {
  return static_cast<int>(std::lround(units / kUnitsPerPixel));
}

inline QRect ToPixels(const Rect& r) {
  return QRect(ToPixels(r.x), ToPixels(r.y), ToPixels(r.width), ToPixels(r.height));
}

// 0x00BBGGRR to a Qt colour.
inline QColor ToQColor(Color c) {
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}

}  // namespace sv::ui
