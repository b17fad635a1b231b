/*
 * Drives the tuning controls the way an operator would, by clicking buttons, ticking a timer and
 * setting values on a MainForm, then reads the results from plain state objects. One
 * TuningControls is wired to the form, flags, key and speed state, pane, drawer, clock and event
 * pump, so a click travels through its handler into flags, captions, lamps or drawing calls that a
 * test can inspect. The pump records timed pauses instead of waiting, and the canvas records what
 * was drawn. Several tests continue from the state their earlier clicks left, so their steps must
 * stay in order.
 */
#include "cw/tuning_controls.h"

#include <gtest/gtest.h>

#include <string>

#include "adapters/fake_event_pump.h"
#include "adapters/memory_text_pane.h"
#include "adapters/recording_canvas.h"
#include "adapters/simulated_clock.h"
#include "display/plot_drawer.h"

namespace sv {
namespace {

// gtest builds a new fixture for each TEST_F: state carries over between the loop cases of one
// test, but not between tests.
class TuningControlsTest : public ::testing::Test {
 protected:
  TuningControlsTest() {
    // Noon is far past the first 20 seconds of the day, in which FocusPause skips its pause.
    clock.setSecondsSinceMidnight(12 * 3600);
    // The plot click test for points outside the plot expects this 1000 to survive, as it sets no
    // centre of its own.
    form.CenterF.setValue(1000);
  }

  // The estimate as a running decoder would leave it.
  void SomeSpeedEstimate() {
    speed.DashMs = 180;
    speed.RefDashMs = 175;
    speed.DotMs = 60;
    speed.RefDotMs = 58;
    speed.ElementBuf = ".-";
    key.KeyDownTime = 5000;
    form.CWSp.setCaption("21");
    form.Shape1.setVisible(true);
    form.CenterF.setValue(1500);
  }

  // Shared by the settle timer and the Sync button, which must clear the same things. The centre
  // returns from 1500 to 1000, and the limits follow it: 1000 at the top and half of that, 500, at
  // the bottom.
  void ExpectSpeedEstimateCleared() {
    EXPECT_EQ(speed.DashMs, 0);
    EXPECT_EQ(speed.RefDashMs, 0);
    EXPECT_EQ(speed.DotMs, 0);
    EXPECT_EQ(key.KeyDownTime, 0);
    EXPECT_EQ(form.CWSp.caption(), "0");
    EXPECT_FALSE(form.Shape1.visible());
    EXPECT_EQ(form.CenterF.value(), 1000);
    EXPECT_EQ(form.txtFMax.text(), "1000");
    EXPECT_EQ(form.txtFMin.text(), "500");
    // What the decoder keeps for itself is left alone.
    EXPECT_EQ(speed.RefDotMs, 58);
    EXPECT_EQ(speed.ElementBuf, ".-");
  }

  // Members are built in the order they are declared. The drawer needs the canvas, form, levels,
  // points and spectrum, and tuning needs nearly all the rest, so these two must stay below what
  // they are given.
  MainForm form;
  DecodeFlags flags;
  KeyState key;
  SpeedState speed;
  MemoryTextPane pane;
  RecordingCanvas canvas;
  LevelState levels;
  PlotPoints points;
  SpectrumState spectrum;
  PlotDrawer drawer{canvas, form, levels, points, spectrum};
  SimulatedClock clock;
  FakeEventPump pump;
  TuningControls tuning{form, flags, key, speed, pane, drawer, clock, pump};
};

TEST_F(TuningControlsTest, SettleTimerClearsTheEstimateOnceAndReleasesTheInput) {
  SomeSpeedEstimate();
  flags.SettleHold = true;
  // Enabled by hand so that the test can see the tick switch the timer off again.
  form.Timer2.setEnabled(true);
  form.Timer2.tick();
  ExpectSpeedEstimateCleared();
  EXPECT_FALSE(flags.SettleHold);
  EXPECT_FALSE(form.Timer2.enabled());
  // The timer clears the estimate without asking for a reseed; the Sync button in the next test
  // does ask.
  EXPECT_FALSE(speed.SyncRequest);
}

TEST_F(TuningControlsTest, SyncClearsTheEstimateAndAsksForAReseed) {
  SomeSpeedEstimate();
  form.Command2.click();
  ExpectSpeedEstimateCleared();
  EXPECT_TRUE(speed.SyncRequest);
}

TEST_F(TuningControlsTest, SpeedArrowsScaleTheReference) {
  form.Command3.click();  // ">" from a speed of 0: seeds 200 ms, then 10 % faster
  // The new dash is weighted two to one towards the reference of 180: (200 + 2 * 180) / 3 =
  // 186.667. The dot is a third of it.
  EXPECT_NEAR(speed.DashMs, 186.667, 0.001);
  EXPECT_NEAR(speed.DotMs, 62.222, 0.001);
  EXPECT_EQ(form.CWSp.caption(), "21");  // 50 / (180 / 76) = 21.1
  EXPECT_NEAR(speed.RefDashMs, 186.667, 0.001);

  // The step starts from the smoothed 186.667, not from 180, because the first click stored it as
  // the reference: 186.667 * 1.1 = 205.33. The dash becomes (186.667 + 2 * 205.33) / 3 = 199.111.
  form.Command7.click();  // "<": reference 205.33
  EXPECT_NEAR(speed.DashMs, 199.111, 0.001);
  EXPECT_NEAR(speed.DotMs, 66.370, 0.001);
  // The figure is rounded to the nearest whole number, not cut off, and comes from the 205.33
  // reference rather than the smoothed dash.
  EXPECT_EQ(form.CWSp.caption(), "19");  // 18.51
  EXPECT_NEAR(speed.RefDashMs, 199.111, 0.001);
}

// "<" needs a figure above 0, and text that is not a number fails like 0; ">" accepts figures up
// to and including 50. The 200 ms seeds are set before this guard, so they appear even when the
// click is refused.
TEST_F(TuningControlsTest, SpeedArrowGuardsKeepOnlyTheSeeds) {
  struct Case {
    const char* figure;
    bool faster;
    bool moves;
  };
  const Case cases[] = {{"0", false, false}, {"", false, false},  {"abc", false, false},
                        {"51", true, false}, {"50", true, true},  {"50.5", true, false},
                        {"1", false, true},  {"0.5", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.faster ? ">" : "<") + " at '" + c.figure + "'");
    // Back to zero, or the values left by the previous case would keep the seeds from being set.
    speed = SpeedState{};
    // A marker: a refused click must leave the dot length at 7.
    speed.DotMs = 7;
    form.CWSp.setCaption(c.figure);
    (c.faster ? form.Command3 : form.Command7).click();
    if (c.moves) {
      EXPECT_NE(speed.DashMs, 200);
      // For example "<" at "1" raises the seeded reference to 220 ms, which shows as 17.
      EXPECT_NE(form.CWSp.caption(), c.figure);
    } else {
      EXPECT_EQ(speed.DashMs, 200);
      EXPECT_EQ(speed.RefDashMs, 200);
      EXPECT_EQ(speed.DotMs, 7);
      EXPECT_EQ(form.CWSp.caption(), c.figure);
    }
  }
}

TEST_F(TuningControlsTest, SpeedFigureIsCappedAt50) {
  speed.DashMs = speed.RefDashMs = 60;
  form.CWSp.setCaption("45");
  form.Command3.click();  // reference 54 ms: 70.4
  EXPECT_EQ(form.CWSp.caption(), "50");
  EXPECT_NEAR(speed.DashMs, 56, 1e-9);
}

TEST_F(TuningControlsTest, SpeedArrowWithANegativeReferenceShowsZero) {
  speed.DashMs = 100;
  // A negative reference is not reseeded: seeding 200 would show 17 here. It grows to -33, which
  // would give a negative figure, so the caption stops at 0.
  speed.RefDashMs = -30;
  form.CWSp.setCaption("10");
  form.Command7.click();
  EXPECT_EQ(form.CWSp.caption(), "0");
}

TEST_F(TuningControlsTest, LockSpeedPausesFirstInDecodeMode) {
  flags.CwMode = true;
  // Starts as true so that a dispatch callback that never ran would fail the check below.
  bool lockedDuringPause = true;
  pump.onDispatch = [&] { lockedDuringPause = form.Shape1.visible(); };
  form.Command4.click();
  ASSERT_EQ(pump.timedDispatches().size(), 1u);
  EXPECT_EQ(pump.timedDispatches()[0], 50);
  EXPECT_FALSE(lockedDuringPause);
  EXPECT_TRUE(form.Shape1.visible());

  speed.DashMs = 180;
  speed.RefDashMs = 175;
  form.Command4.click();
  EXPECT_FALSE(form.Shape1.visible());
  // Unlocking zeroes the running dash but keeps its reference.
  EXPECT_EQ(speed.DashMs, 0) << "the next mark seeds the estimate";
  EXPECT_EQ(speed.RefDashMs, 175);

  flags.CwMode = false;
  form.Command4.click();
  // The two pauses belong to the lock and unlock clicks made while CwMode was set.
  EXPECT_EQ(pump.timedDispatches().size(), 2u) << "no pause outside decode mode";
  EXPECT_TRUE(form.Shape1.visible());
}

TEST_F(TuningControlsTest, FilterTogglesLampFlagAndBands) {
  flags.CwMode = true;
  form.Command5.click();
  EXPECT_TRUE(flags.FilterOn);
  EXPECT_TRUE(form.Shape2.visible());
  EXPECT_TRUE(form.Picture4.visible());
  EXPECT_TRUE(form.Picture5.visible());
  form.Command5.click();
  EXPECT_FALSE(flags.FilterOn);
  EXPECT_FALSE(form.Shape2.visible());
  EXPECT_FALSE(form.Picture4.visible());
  EXPECT_FALSE(form.Picture5.visible());

  // With the plot hidden, or outside decode mode, the bands stay as they are.
  form.Picture1.setVisible(false);
  form.Command5.click();
  EXPECT_TRUE(flags.FilterOn);
  EXPECT_FALSE(form.Picture4.visible());
  form.Picture1.setVisible(true);
  flags.CwMode = false;
  // Shown by hand, because the filter is about to go off: a handler that still touched the bands
  // would hide it.
  form.Picture4.setVisible(true);
  form.Command5.click();
  EXPECT_FALSE(flags.FilterOn);
  EXPECT_FALSE(form.Shape2.visible());
  EXPECT_TRUE(form.Picture4.visible());
}

TEST_F(TuningControlsTest, ClearLeavesASingleSpace) {
  pane.setText(PaneString(" CQ CQ DE DL1ABC"));
  form.Command6.click();
  // The space matters to WordPick, which picks a word only if a delimiter stands in front of it.
  EXPECT_EQ(pane.plainText(), " ");
}

TEST_F(TuningControlsTest, AgcTogglesFlagAndLamp) {
  form.Command11.click();
  EXPECT_TRUE(flags.AgcOn);
  EXPECT_TRUE(form.Shape4.visible());
  form.Command11.click();
  EXPECT_FALSE(flags.AgcOn);
  EXPECT_FALSE(form.Shape4.visible());
}

// The left button locks wide when unlocked and otherwise unlocks. The right button goes to narrow
// from unlocked or wide, and unlocks from narrow; the middle button, tried from wide, acts like
// the right one. The lamp takes the button's colour even when the click unlocks and hides it.
TEST_F(TuningControlsTest, LockFreqStateTable) {
  enum State { Unlocked, Wide, Narrow };
  struct Case {
    State from;
    MouseButton button;
    State to;
    Color lamp;
  };
  const Case cases[] = {
      {Unlocked, MouseButton::Left, Wide, kRed},   {Unlocked, MouseButton::Right, Narrow, kGreen},
      {Wide, MouseButton::Left, Unlocked, kRed},   {Wide, MouseButton::Right, Narrow, kGreen},
      {Narrow, MouseButton::Left, Unlocked, kRed}, {Narrow, MouseButton::Right, Unlocked, kGreen},
      {Wide, MouseButton::Middle, Narrow, kGreen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("from " + std::to_string(c.from) + " button " +
                 std::to_string(static_cast<int>(c.button)));
    flags.FreqLock = c.from != Unlocked;
    flags.NarrowLock = c.from == Narrow;
    const bool wasShown = c.from != Unlocked;
    for (Control* control :
         std::initializer_list<Control*>{&form.Shape3, &form.Command9, &form.Command10})
      control->setVisible(wasShown);
    // Starting from the opposite colour proves that the click sets the lamp.
    form.Shape3.setColor(c.lamp == kRed ? kGreen : kRed);

    form.Command8.mouseDown(c.button);
    EXPECT_EQ(flags.FreqLock, c.to != Unlocked);
    EXPECT_EQ(flags.NarrowLock, c.to == Narrow);
    EXPECT_EQ(form.Shape3.color(), c.lamp);
    const bool shown = c.to != Unlocked;
    EXPECT_EQ(form.Shape3.visible(), shown);
    EXPECT_EQ(form.Command9.visible(), shown);
    EXPECT_EQ(form.Command10.visible(), shown);
  }
}

// Steps are held within 0 and 3000, so 2995 goes to 3000 and 5 goes to 0. LockBin is cleared even
// where the value is already at its end and cannot move.
TEST_F(TuningControlsTest, FrequencyArrowsStepTenHertzAndUnlatch) {
  struct Case {
    int from;
    bool up;
    int to;
  };
  const Case cases[] = {{1000, true, 1010}, {1000, false, 990}, {2995, true, 3000},
                        {3000, true, 3000}, {5, false, 0},      {0, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + (c.up ? " +10" : " -10"));
    form.CenterF.setValue(c.from);
    flags.LockBin = 5;
    (c.up ? form.Command9 : form.Command10).click();
    EXPECT_EQ(form.CenterF.value(), c.to);
    EXPECT_EQ(flags.LockBin, 0);
  }
  form.CenterF.setValue(1010);
  EXPECT_EQ(form.txtFMax.text(), "1010");
  EXPECT_EQ(form.txtFMin.text(), "505");
}

TEST_F(TuningControlsTest, ThresholdChangeRedrawsThePlotWithTheRedLine) {
  // Drops whatever was drawn before, so the calls found below come from the threshold change.
  canvas.forgetCalls();
  form.Thresh.setValue(700);
  ASSERT_FALSE(canvas.callsOf(CanvasCall::Kind::Clear).empty());
  // The redraw may draw other lines too; one red line across the full width at y = 700 is enough.
  bool redLine = false;
  for (const CanvasCall& call : canvas.callsOf(CanvasCall::Kind::Line))
    redLine |=
        call.color == kRed && call.x1 == 0 && call.x2 == 1000 && call.y1 == 700 && call.y2 == 700;
  EXPECT_TRUE(redLine);
}

// The upper limit is the centre but at least 200, while the lower limit is half the centre with no
// floor: 150 gives 200 and 75.
TEST_F(TuningControlsTest, TuningValueSetsTheFrequencyLimits) {
  const struct {
    int centre;
    const char* fMax;
    const char* fMin;
  } cases[] = {{1075, "1075", "537.5"}, {150, "200", "75"}, {200, "200", "100"},
               {199, "200", "99.5"},    {0, "200", "0"},    {3000, "3000", "1500"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.centre);
    form.CenterF.setValue(c.centre);
    EXPECT_EQ(form.txtFMax.text(), c.fMax);
    EXPECT_EQ(form.txtFMin.text(), c.fMin);
  }
}

// The click's frequency is interpolated between the outer labels and half the span is added: 500
// to 1000 at x = 500 gives 750 + 250 = 1000. In the 0 to 3000 case, 2400 + 1500 is held at 3000.
// Halves round to the even number: 750.5 gives 750 and 751.5 gives 752, and y follows the same
// rule. An empty label counts as 0, and "620 Hz" is read as 620.
TEST_F(TuningControlsTest, PlotClickSetsThresholdAndTunesToTheClick) {
  struct Case {
    const char* f0;
    const char* f10;
    double x, y;
    int thresh, centre;
  };
  const Case cases[] = {
      {"500", "1000", 500, 700, 700, 1000}, {"500", "1000", 1000, 700, 700, 1250},
      {"0", "3000", 800, 300, 300, 3000},   {"500", "1000", 0, 0, 0, 750},
      {"500", "1000", 1, 700.5, 700, 750},  {"500", "1000", 3, 701.5, 702, 752},
      {"", "1000", 0, 1000, 1000, 500},     {"620 Hz", "1240 Hz", 500, 600, 600, 1240},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.f0) + ".." + c.f10 + " at " + std::to_string(c.x) + ", " +
                 std::to_string(c.y));
    form.Label9[0].setCaption(c.f0);
    form.Label9[10].setCaption(c.f10);
    form.Thresh.setValue(880);
    form.CenterF.setValue(1000);
    form.Picture1.mouseDown(MouseButton::Left, c.x, c.y);
    EXPECT_EQ(form.Thresh.value(), c.thresh);
    EXPECT_EQ(form.CenterF.value(), c.centre);
  }
}

// The edges 0 and 1000 themselves belong to the plot, as the previous test shows. One coordinate
// out of range is enough to drop the whole click, threshold included.
TEST_F(TuningControlsTest, PlotClickOutsideThePlotDoesNothing) {
  form.Label9[0].setCaption("500");
  form.Label9[10].setCaption("1000");
  form.Thresh.setValue(880);
  const std::pair<double, double> outside[] = {
      {-0.1, 500}, {1000.1, 500}, {500, -1}, {500, 1000.5}, {-5, 1200}};
  for (const auto& [x, y] : outside) {
    form.Picture1.mouseDown(MouseButton::Right, x, y);
    EXPECT_EQ(form.Thresh.value(), 880);
    EXPECT_EQ(form.CenterF.value(), 1000);
  }
}

// The bound is strict: at exactly 20 seconds there is still no pause.
TEST_F(TuningControlsTest, FocusPauseIsSkippedJustAfterMidnight) {
  const std::pair<double, bool> cases[] = {{0, false}, {20, false}, {20.001, true}, {86399, true}};
  for (const auto& [seconds, pauses] : cases) {
    SCOPED_TRACE(seconds);
    const size_t before = pump.timedDispatches().size();
    clock.setSecondsSinceMidnight(seconds);
    tuning.FocusPause();
    EXPECT_EQ(pump.timedDispatches().size(), before + (pauses ? 1 : 0));
  }
}

// FocusPause pauses without CwMode when called directly, as in the test above, so the mode check
// belongs to the focus handler.
TEST_F(TuningControlsTest, DbPerDivFocusPausesOnlyInDecodeMode) {
  form.scrdBdiv.gotFocus();
  EXPECT_TRUE(pump.timedDispatches().empty());
  flags.CwMode = true;
  form.scrdBdiv.gotFocus();
  ASSERT_EQ(pump.timedDispatches().size(), 1u);
  EXPECT_EQ(pump.timedDispatches()[0], 50);
}

}  // namespace
}  // namespace sv
