#include "windows/placement.h"

#include <gtest/gtest.h>

namespace sv {
namespace {

TEST(KeepOnScreen, BringsBackOnlyWindowsOutOfReach) {
  const Rect screen{0, 0, 1280 * 15, 800 * 15};  // 19200 x 12000
  const double w = 9180, h = 8700;
  const struct {
    Rect window;
    double x, y;
  } cases[] = {
      {{1500, 2250, w, h}, 1500, 2250},    // on the screen
      {{15000, 2250, w, h}, 15000, 2250},  // partly off to the right, still in reach
      {{17700, 2250, w, h}, 17700, 2250},  // 100 pixels showing: just in reach
      {{17701, 2250, w, h}, 10020, 2250},  // less: moved to the right edge
      {{1e30, 1e30, w, h}, 10020, 3300},   // far off: right and bottom edges
      {{-7680, 1000, w, h}, -7680, 1000},  // partly off to the left
      {{-7681, 1000, w, h}, 0, 1000},      // too far to the left
      {{1000, -1, w, h}, 1000, 0},         // caption above the screen
      {{1000, 20000, w, 15000}, 1000, 0},  // taller than the screen: its top
  };
  for (const auto& c : cases) {
    const Rect placed = KeepOnScreen(c.window, screen);
    EXPECT_EQ(placed.x, c.x) << c.window.x << ", " << c.window.y;
    EXPECT_EQ(placed.y, c.y) << c.window.x << ", " << c.window.y;
    EXPECT_EQ(placed.width, c.window.width);
  }
  // A second screen left of the first.
  EXPECT_EQ(KeepOnScreen({-15000, 0, w, h}, {-19200, 0, 38400, 12000}).x, -15000);
}

}  // namespace
}  // namespace sv
