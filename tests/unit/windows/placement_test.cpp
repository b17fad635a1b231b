/*
 * Checks how a window rectangle is moved, without being resized, into the work area of a screen.
 * Tables pair a rectangle with the corner expected for it, first on a single screen and then on
 * two of unequal height, where an area has to be chosen before the window is moved into it.
 */
#include "windows/placement.h"

#include <gtest/gtest.h>

namespace sv {
namespace {

TEST(FitOnScreen, MovesAWindowIntoTheWorkAreaItLiesOn) {
  const Rect screen{0, 0, 1280, 1024};
  // The furthest corner that still fits is 1280 - 662 = 618 across and 1024 - 710 = 314 down.
  const double w = 662, h = 710;  // the main window with its setup panel open
  const struct {
    const char* what;
    Rect window;
    double x, y;
  } cases[] = {
      {"inside: kept", {300, 200, w, h}, 300, 200},
      {"at the corner: kept", {0, 0, w, h}, 0, 0},
      {"at the bottom right: kept", {618, 314, w, h}, 618, 314},
      {"past the bottom: moved up", {472, 357, w, h}, 472, 314},
      {"past the right: moved left", {900, 100, w, h}, 618, 100},
      {"above and left: moved down and right", {-50, -1, w, h}, 0, 0},
      {"far off: right and bottom edges", {1e9, 1e9, w, h}, 618, 314},
      {"taller than the screen: its top", {100, 500, w, 1100}, 100, 0},
      {"wider than the screen: its left", {300, 100, 1400, h}, 0, 100},
      {"larger both ways: top left", {-300, 400, 1400, 1100}, 0, 0},
  };
  for (const auto& c : cases) {
    const Rect placed = FitOnScreen(c.window, {screen});
    EXPECT_EQ(placed.x, c.x) << c.what;
    EXPECT_EQ(placed.y, c.y) << c.what;
    // A window too large for the screen keeps its size too: its top left corner is shown and the
    // rest hangs over.
    EXPECT_EQ(placed.width, c.window.width) << c.what;
    EXPECT_EQ(placed.height, c.window.height) << c.what;
  }
}

TEST(FitOnScreen, ChoosesTheWorkAreaOfTheScreenTheWindowIsOn) {
  // A panel along the top of the first screen; a second screen to its right, set lower.
  const std::vector<Rect> areas{{0, 30, 1280, 994}, {1280, 200, 1024, 768}};
  // The larger overlap decides: at x = 1200 a window 400 wide has 80 on the first screen and 320
  // on the second. Without an overlap the nearer area is expected; on the second the right limit
  // is 1280 + 1024 - 400 = 1904.
  const struct {
    const char* what;
    Rect window;
    double x, y;
  } cases[] = {
      {"on the first, under the panel", {100, 0, 400, 300}, 100, 30},
      {"mostly on the second", {1200, 300, 400, 300}, 1280, 300},
      {"mostly on the first", {1000, 300, 400, 300}, 880, 300},
      {"below the second: onto it", {2000, 1100, 400, 300}, 1904, 668},
      {"left of both: onto the first", {-2000, 100, 400, 300}, 0, 100},
      {"right of both: onto the second", {5000, 100, 400, 300}, 1904, 200},
  };
  for (const auto& c : cases) {
    const Rect placed = FitOnScreen(c.window, areas);
    EXPECT_EQ(placed.x, c.x) << c.what;
    EXPECT_EQ(placed.y, c.y) << c.what;
  }
  const Rect alone{1e9, -1e9, 400, 300};
  EXPECT_EQ(FitOnScreen(alone, {}), alone) << "no screen known: left as it is";
}

}  // namespace
}  // namespace sv
