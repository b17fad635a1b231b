// Where a window of the program opens: the system places it, unless a stored position chose a
// coordinate; a stored position that would leave the window out of reach is brought back.
#pragma once

#include "core/controls.h"

namespace sv {

// Which coordinates of the window's rectangle were chosen (by a stored position); the others
// are left to the system when the window first shows.
struct Placement {
  bool leftChosen = false;
  bool topChosen = false;
};

// Least part of a window, across and down, that must lie on the screen (100 pixels).
constexpr double kMinOnScreen = 1500;

// `window` moved the shortest way onto `screen` in each direction where less than kMinOnScreen
// of it would show, or where its top edge (the caption, by which it is dragged) would lie above
// the screen; unchanged otherwise. A window larger than the screen goes to its top left.
Rect KeepOnScreen(Rect window, const Rect& screen);

}  // namespace sv
