#include "windows/placement.h"

#include <algorithm>

namespace sv {

namespace {

// One axis: the window spans [start, start + size), the screen [first, first + length).
double OntoScreen(double start, double size, double first, double length, bool edgeMustShow) {
  const bool tooFarBefore = start + size < first + kMinOnScreen || (edgeMustShow && start < first);
  const bool tooFarAfter = start > first + length - kMinOnScreen;
  if (!tooFarBefore && !tooFarAfter) return start;
  return std::clamp(start, first, std::max(first, first + length - size));
}

}  // namespace

Rect KeepOnScreen(Rect window, const Rect& screen) {
  window.x = OntoScreen(window.x, window.width, screen.x, screen.width, false);
  window.y = OntoScreen(window.y, window.height, screen.y, screen.height, true);
  return window;
}

}  // namespace sv
