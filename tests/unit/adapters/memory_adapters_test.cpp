/*
 * Checks the simulated clock and the in-memory text pane by themselves, without the window. The
 * clock is set in milliseconds and read as a tick count and as a time of day; the pane is driven
 * by a select, then a colour, then a replacement, and read back as marked text in which brackets
 * show the colours.
 */
#include <gtest/gtest.h>

#include "adapters/memory_text_pane.h"
#include "adapters/simulated_clock.h"
#include "core/main_form.h"

namespace sv {
namespace {

TEST(SimulatedClock, TickCountWrapsLikeA32BitCounterReadSigned) {
  // The tick count is the low 32 bits read as signed: 4'294'967'295 is all ones and gives -1, and
  // one more gives 0.
  const std::pair<int64_t, int32_t> cases[] = {{0, 0},
                                               {2'147'483'647, 2'147'483'647},
                                               {2'147'483'648, -2'147'483'647 - 1},
                                               {4'294'967'295, -1},
                                               {4'294'967'296, 0},
                                               {-1, -1}};
  for (const auto& [ms, tick] : cases) {
    SimulatedClock clock;
    clock.set(ms);
    EXPECT_EQ(clock.tickCount(), tick) << ms;
  }
}

TEST(SimulatedClock, TimeOfDayAdvancesWithTheClockAndWrapsAtMidnight) {
  SimulatedClock clock;
  EXPECT_EQ(clock.secondsSinceMidnight(), 0);
  clock.advance(5000);
  clock.setSecondsSinceMidnight(86399);
  EXPECT_DOUBLE_EQ(clock.secondsSinceMidnight(), 86399);
  clock.advance(1500);
  EXPECT_DOUBLE_EQ(clock.secondsSinceMidnight(), 0.5);
  // Setting the time of day leaves the tick count alone: 5000 + 1500.
  EXPECT_EQ(clock.tickCount(), 6500);
}

TEST(MemoryTextPane, RefusesPlacementsOutsideTheText) {
  MemoryTextPane pane;
  pane.setText(PaneString("CQ DE"));
  ASSERT_TRUE(pane.select(2, 1));
  const std::pair<int, int> refused[] = {{-1, 0}, {6, 0}, {4, 2}, {0, -1}, {0, 6}};
  for (const auto& [start, length] : refused) {
    EXPECT_FALSE(pane.select(start, length)) << start << "," << length;
  }
  // A refused select keeps the earlier selection. Start 4 with length 2 would end at 6, past the
  // five characters, while start 5 with length 0 is the end itself and is accepted.
  EXPECT_EQ(pane.caret(), 2);
  EXPECT_EQ(pane.selectionLength(), 1);
  EXPECT_TRUE(pane.select(5, 0));
  EXPECT_TRUE(pane.select(0, 5));
}

TEST(MemoryTextPane, ReplacesTheSelectionInTheCurrentColour) {
  MemoryTextPane pane;
  pane.setText(PaneString("CQ DE"));
  ASSERT_TRUE(pane.select(5, 0));
  pane.setSelectionColor(kPaneGrey);
  pane.replaceSelection(PaneString("_K"));
  ASSERT_TRUE(pane.select(0, 2));
  pane.setSelectionColor(255);
  pane.replaceSelection(PaneString("QRZ"));
  EXPECT_EQ(pane.markedText(), "{QRZ} DE[_K]");
  EXPECT_EQ(pane.caret(), 3);
  EXPECT_EQ(pane.colorAt(0), 255u);
  EXPECT_EQ(pane.colorAt(99), MemoryTextPane::kDefaultColor);
  // An empty replacement deletes the selection.
  ASSERT_TRUE(pane.select(3, 1));
  pane.replaceSelection(u"");
  EXPECT_EQ(pane.plainText(), "QRZDE_K");
}

TEST(MemoryTextPane, TypingContinuesTheColourOfTheTextBeforeTheCaret) {
  MemoryTextPane pane;
  pane.setText(PaneString("AB"));
  ASSERT_TRUE(pane.select(2, 0));
  pane.setSelectionColor(kPaneGrey);
  pane.replaceSelection(PaneString("C"));
  ASSERT_TRUE(pane.select(3, 0));
  pane.replaceSelection(PaneString("D"));
  ASSERT_TRUE(pane.select(1, 0));
  // The caret follows the uncoloured A, so the x is not grey although grey was the last colour
  // set.
  pane.replaceSelection(PaneString("x"));
  EXPECT_EQ(pane.markedText(), "AxB[CD]");
}

}  // namespace
}  // namespace sv
