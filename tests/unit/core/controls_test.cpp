/*
 * Pins down when the controls call their handlers and notify their subscribers. The tests hang
 * counting lambdas on both, set values from code and compare the counts. The common pattern is
 * that repeating the present value succeeds silently, while a refused value changes nothing.
 */
#include "core/controls.h"

#include <gtest/gtest.h>

namespace sv {
namespace {

TEST(ScrollBar, ChangeRunsTheHandlerOnceAndTheSameValueNothing) {
  ScrollBar bar(10, 2, 10);  // 10 at the top, 2 at the bottom
  int changes = 0, refreshes = 0;
  bar.onChange = [&] { ++changes; };
  bar.subscribe([&] { ++refreshes; });
  EXPECT_TRUE(bar.setValue(5));
  // True means the value was acceptable, not that it changed anything.
  EXPECT_TRUE(bar.setValue(5));
  EXPECT_EQ(bar.value(), 5);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(refreshes, 1);
}

TEST(ScrollBar, RefusesValuesOutsideItsRangeInEitherDirection) {
  const struct {
    int min, max;
    // Wide enough to pass 1LL << 40 whole. Cut to 32 bits it would become 0, which lies within
    // 0..90 and would be accepted.
    long long value;
    bool accepted;
  } cases[] = {{10, 2, 1, false},        {10, 2, 11, false},       {10, 2, 2, true},
               {10, 2, 10, true},        {-60, 60, -61, false},    {-60, 60, 60, true},
               {0, 1000, 100000, false}, {0, 90, 1LL << 40, false}};
  for (const auto& c : cases) {
    // Starting at min means the row {10, 2, 10} is accepted yet counts no change.
    ScrollBar bar(c.min, c.max, c.min);
    int changes = 0;
    bar.onChange = [&] { ++changes; };
    EXPECT_EQ(bar.setValue(c.value), c.accepted) << c.min << ".." << c.max << " " << c.value;
    EXPECT_EQ(bar.value(), c.accepted ? c.value : c.min);
    EXPECT_EQ(changes, c.accepted && c.value != c.min ? 1 : 0);
  }
}

TEST(CheckBox, TakesOnlyZeroOrOneAndClicksOnChange) {
  CheckBox box("Gather", 1);
  int clicks = 0;
  box.onClick = [&] { ++clicks; };
  EXPECT_FALSE(box.setValue(2));
  // The box already holds 1, so this is accepted without a click.
  EXPECT_TRUE(box.setValue(1));
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(box.setValue(0));
  // A change made by code counts as a click too.
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(box.checked());
}

TEST(OptionButton, SelectingOneDeselectsTheOthersAndNoneMayBeSelected) {
  // Must outlive the buttons, which are constructed with it.
  OptionGroup group;
  OptionButton normal(group, "Normal", true), maxHold(group, "Max Hold", false),
      average(group, "Average", false);
  maxHold.setValue(true);
  EXPECT_FALSE(normal.value());
  EXPECT_TRUE(maxHold.value());
  maxHold.setValue(false);  // as an inconsistent settings file can leave them
  EXPECT_FALSE(normal.value() || maxHold.value() || average.value());
}

TEST(TextBox, ChangeRunsOnlyForANewText) {
  TextBox box;
  int changes = 0;
  box.onChange = [&] { ++changes; };
  box.setText("3000");
  box.setText("3000");
  box.setText("");
  // One change for the first 3000, none for its repetition, one for clearing the text.
  EXPECT_EQ(changes, 2);
}

TEST(ComboBox, TextDoesNotClickChoosingAlwaysDoesSelectingOnlyOnChange) {
  ComboBox box({"48000", "44100", "22050"}, "48000", true);
  int clicks = 0;
  box.onClick = [&] { ++clicks; };
  box.setText("44100");  // code setting the text
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(box.listIndex(), 1);  // the selection follows a text that is in the list
  box.setText("8000");
  EXPECT_EQ(box.listIndex(), -1);
  // The selection moves from -1 to 2 and clicks once; the repeated call succeeds but stays silent.
  EXPECT_TRUE(box.select(2));
  EXPECT_TRUE(box.select(2));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(box.text(), "22050");
  EXPECT_TRUE(box.choose(2));  // the user picking the same entry again
  EXPECT_EQ(clicks, 2);
  // Three entries make 0 to 2 the valid indices; anything else is refused without a click.
  EXPECT_FALSE(box.select(3));
  EXPECT_FALSE(box.choose(-1));
  EXPECT_EQ(clicks, 2);
}

TEST(Timer, TellsItsSchedulerOnlyWhenSwitched) {
  Timer timer(false, 1000);
  int refreshes = 0, ticks = 0;
  timer.subscribe([&] { ++refreshes; });
  timer.onTick = [&] { ++ticks; };
  // The scheduler is a subscriber, so it hears of the switch to enabled once and not of the
  // repetition.
  timer.setEnabled(true);
  timer.setEnabled(true);
  // A tick runs the handler but does not notify subscribers, so refreshes stays at 1.
  timer.tick();
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(ticks, 1);
}

TEST(Control, PlacementAndVisibilityNotifyViewsOnChangeOnly) {
  Label label("CW Speed", {1215, 4005, 885, 225}, false);
  int refreshes = 0;
  label.subscribe([&] { ++refreshes; });
  // These three calls repeat what the constructor set: hidden, top 4005 and the same caption.
  label.setVisible(false);
  label.setTop(4005);
  label.setCaption("CW Speed");
  EXPECT_EQ(refreshes, 0);
  label.setVisible(true);
  label.setLeft(0);
  label.setCaption("0");
  // One notification for each real change: visibility, left edge and caption.
  EXPECT_EQ(refreshes, 3);
  EXPECT_EQ(label.rect(), (Rect{0, 4005, 885, 225}));
}

}  // namespace
}  // namespace sv
