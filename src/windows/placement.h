// Where a window of the program opens: the system places it, unless a stored position chose a
// coordinate; wherever it opens or grows, it is moved onto the screen it lies on.
#pragma once

#include <vector>

#include "core/controls.h"

namespace sv {

// Which coordinates of the window's rectangle were chosen (by a stored position); the others
// are left to the system when the window first shows.
struct Placement {
  bool leftChosen = false;
  bool topChosen = false;
};

// `window` (its outer rectangle, frame included) moved the shortest way into the work area it
// lies on most (the nearest one when it lies on none; the first when there is none): across and
// down, wherever it fits it then lies wholly inside, and where it does not fit its left or top
// edge goes to the work area's, so that its caption and corner stay in reach. Its size is kept.
Rect FitOnScreen(Rect window, const std::vector<Rect>& workAreas);

}  // namespace sv
