// Where a top-level window goes for the position its model asks for.
#pragma once

#include <QPoint>
#include <QSize>

#include "core/controls.h"

namespace sv::ui {

// The model's top left corner in pixels, unless no screen would show any part of a window of
// `size` there (a position stored while a monitor that is now gone was attached, or one far off
// every screen): then the nearest place on the primary screen, so the window never opens where
// nobody can see or reach it.
QPoint PlaceOnDesktop(const Rect& outer, QSize size);

}  // namespace sv::ui
