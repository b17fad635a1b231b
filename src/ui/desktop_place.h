// Where the program's windows lie on the desktop: placed by the outer corner the form gives them,
// and kept on the work area of their screen whenever they open or grow.
#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>
#include <functional>

#include "core/controls.h"

namespace sv::ui {

// The form's window sizes and places are outer ones: a fixed single border and a caption bar.
constexpr int kBorderPixels = 4;
constexpr int kCaptionPixels = 23;

// A window is placed by its client area, which lies this far from the outer corner by that
// border and caption. The true frame is known only once the window manager has decorated the
// window, too late for its first placement, and a stored place read back through a frame of
// another size would creep by the difference at every opening.
const QPoint kClientOffset(kBorderPixels, kBorderPixels + kCaptionPixels);

// The client area's corner, in pixels, of a window whose outer corner is at `outer`'s x and y.
QPoint ClientCorner(const Rect& outer);
// `outer` (layout units) moved so that its client area's corner lies at `client`.
Rect WithClientCorner(Rect outer, const QPoint& client);

// Where the client area `client` of `window` goes so that the window lies on the work area of
// the screen it is on (FitOnScreen), its size kept. Its frame counts on each side as the form's
// border and caption, or as the window manager's frame where that is larger.
QPoint OnDesktop(const QWidget& window, const QRect& client);

// Runs `placed` each time `window` has been shown and the system has put it on the screen (its
// first exposure after each showing): the place then is the window manager's choice.
void WhenPlaced(QWidget* window, std::function<void()> placed);

}  // namespace sv::ui
