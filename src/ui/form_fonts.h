// The type the main window's form is laid out for, shared by the window and by the pictures made
// of its plot without a window.
#pragma once

#include <QFont>

namespace sv::ui {

// The form is laid out for a small dialog font (about 8 points of a narrow font).
inline QFont FormFont(QFont base) {
  base.setPointSizeF(7.5);
  return base;
}

// The frequency captions under the plot: tiny fixed-pitch digits, one under each grid line.
inline QFont AxisCaptionFont(QFont base) {
  base.setFamily(QStringLiteral("Monospace"));
  base.setPixelSize(7);
  return base;
}

}  // namespace sv::ui
