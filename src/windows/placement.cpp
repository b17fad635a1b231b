#include "windows/placement.h"

#include <algorithm>

namespace sv {

namespace {

// One axis: the window spans [start, start + size), the work area [first, first + length).
double IntoArea(double start, double size, double first, double length) {
  if (size > length) return first;
  return std::clamp(start, first, first + length - size);
}

// How far apart two spans are along one axis; negative by the length they share.
double Gap(double start, double size, double first, double length) {
  return std::max(first - (start + size), start - (first + length));
}

}  // namespace

Rect FitOnScreen(Rect window, const std::vector<Rect>& workAreas) {
  if (workAreas.empty()) return window;
  // The area holding most of the window; failing that, the one with the smallest gap.
  const Rect* best = &workAreas.front();
  double bestShared = -1, bestGap = 0;
  for (const Rect& area : workAreas) {
    const double gapX = Gap(window.x, window.width, area.x, area.width);
    const double gapY = Gap(window.y, window.height, area.y, area.height);
    const double shared = gapX < 0 && gapY < 0 ? gapX * gapY : 0;
    const double gap = std::max(gapX, gapY);
    if (shared > bestShared || (shared == 0 && bestShared == 0 && gap < bestGap)) {
      best = &area;
      bestShared = shared;
      bestGap = gap;
    }
  }
  window.x = IntoArea(window.x, window.width, best->x, best->width);
  window.y = IntoArea(window.y, window.height, best->y, best->height);
  return window;
}

}  // namespace sv
