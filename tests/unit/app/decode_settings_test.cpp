/*
 * Turns decode flags into settings through the real command-line parser, applies them to a window
 * already in decode mode, and checks the controls, flags and drawings that result. The tests share
 * one path: build a SettledRig, pass the output of Parsed to ApplyDecodeSettings, then read the
 * rig. The rig must be settled before the settings are applied, because the tests look at what
 * changes from that state. Together the tests cover flags on a fresh window, no flags at all, and
 * flags for something already switched on.
 */
#include "app/decode_settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/decode_command_line.h"
#include "app_rig.h"
#include "core/numbers.h"

namespace sv {
namespace {

// Decode mode one second after "Decode CW", when the headless decoder sets the controls.
struct SettledRig : AppRig {
  // The robust box is set before DCW is clicked, so decode mode begins with that choice already
  // made. The Timer2 tick then stands in for the second of waiting.
  explicit SettledRig(bool robust = false) {
    startUp();
    form.chkRobust.setValue(robust ? 1 : 0);
    form.DCW.click();
    form.Timer2.tick();
    // Drawing done while starting up is dropped here, so a line found later was drawn by the
    // settings. NoFlagsLeaveTheWindowsValues depends on this when it expects an empty call list.
    picture1.forgetCalls();
  }
  // Only a level line counts: both ends must lie at y, in red. The comparison is exact, so y has
  // to be the very value that was drawn.
  bool redLineAt(double y) const {
    for (const CanvasCall& call : picture1.callsOf(CanvasCall::Kind::Line))
      if (call.color == kRed && call.y1 == y && call.y2 == y) return true;
    return false;
  }
  // Centre of the detector passband.
  double passbandCentre() const {
    return LeadingNumber(form.txtFMax.text()) - LeadingNumber(form.txtFMin.text()) / 2;
  }
};

// Puts a decode command in front of the flags so that the parser sees a complete command line. A
// parse error is recorded with EXPECT, which does not stop the test, so the checks after it still
// run and may fail as a consequence.
DecodeSettings Parsed(const std::vector<std::string>& flags) {
  std::vector<std::string> args{"--decode", "a.wav"};
  args.insert(args.end(), flags.begin(), flags.end());
  const CommandLine line = ParseCommandLine(args);
  EXPECT_EQ(line.error, "");
  return line.decode.options.controls;
}

TEST(DecodeSettings, EachFlagSetsItsControlAndRunsItsHandler) {
  // The first flag labels the trace in the loop below, so a row must have at least one flag.
  const struct {
    std::vector<std::string> flags;
    std::function<void(SettledRig&)> check;
  } cases[] = {
      {{"--space", "50"}, [](SettledRig& r) { EXPECT_EQ(r.form.VScroll2.value(), 50); }},
      {{"--threshold", "700"},
       [](SettledRig& r) {
         EXPECT_EQ(r.form.Thresh.value(), 700);
         EXPECT_TRUE(r.redLineAt(700));            // the line is redrawn where it now stands
         EXPECT_EQ(r.form.CenterF.value(), 1000);  // no retune, unlike a click on the plot
       }},
      {{"--agc"},
       [](SettledRig& r) {
         EXPECT_TRUE(r.app.flags.AgcOn);
         EXPECT_TRUE(r.form.Shape4.visible());
       }},
      {{"--lock-freq", "700"},
       [](SettledRig& r) {
         // CenterF is a whole number and the passband centre lies at three quarters of it. For 700
         // Hz that asks for 700 x 4 / 3 = 933.33, which becomes 933.
         EXPECT_EQ(r.form.CenterF.value(), 933);
         // 933 x 0.75 = 699.75, so the centre misses 700 by 0.25. One step of CenterF moves the
         // centre by 0.75 Hz, and half a step, 0.375, is the largest error rounding can cause.
         EXPECT_NEAR(r.passbandCentre(), 700, 0.375);
         EXPECT_TRUE(r.app.flags.FreqLock);
         EXPECT_FALSE(r.app.flags.NarrowLock);
         EXPECT_TRUE(r.form.Shape3.visible());
         EXPECT_EQ(r.form.Shape3.color(), kRed);
         EXPECT_TRUE(r.form.Command9.visible());
         EXPECT_TRUE(r.form.Command10.visible());
       }},
      {{"--lock-freq-narrow", "150"},
       [](SettledRig& r) {
         EXPECT_EQ(r.form.CenterF.value(), 200);
         // 150 x 4 / 3 is exactly 200, so no tolerance is needed here.
         EXPECT_EQ(r.passbandCentre(), 150);
         EXPECT_TRUE(r.app.flags.FreqLock);
         EXPECT_TRUE(r.app.flags.NarrowLock);
         // Green marks the narrow lock and red the wide one; the colour of Shape3 is what tells
         // the two apart in the window.
         EXPECT_EQ(r.form.Shape3.color(), kGreen);
       }},
      {{"--lock-freq", "2250"}, [](SettledRig& r) { EXPECT_EQ(r.form.CenterF.value(), 3000); }},
      {{"--filter"},
       [](SettledRig& r) {
         EXPECT_TRUE(r.app.flags.FilterOn);
         EXPECT_TRUE(r.form.Shape2.visible());
         EXPECT_TRUE(r.form.Picture4.visible());
         EXPECT_TRUE(r.form.Picture5.visible());
       }},
      {{"--lock-speed", "25"},
       [](SettledRig& r) {
         // A dash at 25 WPM lasts 3 x 1200 / 25 ms; the figure is 3800 / dash ms.
         EXPECT_DOUBLE_EQ(r.app.speed.DashMs, 144);
         EXPECT_DOUBLE_EQ(r.app.speed.DotMs, 48);
         EXPECT_DOUBLE_EQ(r.app.speed.RefDashMs, 144);
         // 3800 / 144 = 26.39, shown as 26, so the caption differs from the 25 that was asked for.
         EXPECT_EQ(r.form.CWSp.caption(), "26");
         EXPECT_TRUE(r.form.Shape1.visible());
         EXPECT_EQ(r.pump.timedDispatches(), std::vector<int>{50});  // Lock Speed's pause
       }},
      {{"--lock-speed", "50"}, [](SettledRig& r) { EXPECT_EQ(r.form.CWSp.caption(), "50"); }},
      {{"--lock-speed", "5"}, [](SettledRig& r) { EXPECT_EQ(r.form.CWSp.caption(), "5"); }},
      {{"--separate"}, [](SettledRig& r) { EXPECT_EQ(r.form.SeperateCB.value(), 1); }},
      {{"--no-gather"}, [](SettledRig& r) { EXPECT_EQ(r.form.CompoundCB.value(), 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags[0]);
    // A new rig for each row keeps a lock or switch set by one flag from reaching the next check.
    SettledRig rig;
    ApplyDecodeSettings(rig.app, Parsed(c.flags));
    c.check(rig);
  }
}

TEST(DecodeSettings, WithTheRobustDecoderTheSpeedIsItsOwn) {
  // The robust decoder shows words per minute; the window's detector keeps its state.
  SettledRig rig(/*robust=*/true);
  ApplyDecodeSettings(rig.app, Parsed({"--robust", "--lock-speed", "25"}));
  // The same flag gives 26 without the robust decoder. Here the caption repeats the speed asked
  // for, and the dash lengths below stay at 0 because they belong to the other detector.
  EXPECT_EQ(rig.form.CWSp.caption(), "25");
  EXPECT_TRUE(rig.form.Shape1.visible());
  EXPECT_EQ(rig.app.speed.DashMs, 0);
  EXPECT_EQ(rig.app.speed.RefDashMs, 0);
}

TEST(DecodeSettings, NoFlagsLeaveTheWindowsValues) {
  SettledRig rig;
  ApplyDecodeSettings(rig.app, Parsed({}));
  // These starting values differ from what the flag cases above expect, so those cases cannot pass
  // on an untouched control.
  EXPECT_EQ(rig.form.VScroll2.value(), 30);
  EXPECT_EQ(rig.form.Thresh.value(), 880);
  EXPECT_EQ(rig.form.CenterF.value(), 1000);
  EXPECT_FALSE(rig.app.flags.AgcOn);
  EXPECT_FALSE(rig.app.flags.FreqLock);
  EXPECT_FALSE(rig.app.flags.FilterOn);
  EXPECT_FALSE(rig.form.Shape1.visible());
  EXPECT_EQ(rig.app.speed.DashMs, 0);
  EXPECT_EQ(rig.form.SeperateCB.value(), 0);
  EXPECT_EQ(rig.form.CompoundCB.value(), 1);
  // Even setting the threshold to the value it already has could redraw its line, so an empty list
  // shows that an absent flag runs no drawing handler.
  EXPECT_TRUE(rig.picture1.calls().empty());
}

TEST(DecodeSettings, SwitchesEndInTheStateAskedForWhateverTheControlsHeld) {
  // A lock, AGC, the filter or the speed lock may already be on (a restored setting, a second
  // application): the flag asks for a state, it does not toggle.
  const struct {
    // Labels the trace, since the same flag appears in more than one row.
    const char* name;
    // Brings the control into its earlier state through the same click or mouse button a user
    // would use: right for the narrow lock, left for the wide one.
    std::function<void(SettledRig&)> before;
    std::vector<std::string> flags;
    std::function<void(SettledRig&)> check;
  } cases[] = {
      {"narrow lock made wide",
       [](SettledRig& r) { r.form.Command8.mouseDown(MouseButton::Right); },
       {"--lock-freq", "700"},
       [](SettledRig& r) {
         EXPECT_TRUE(r.app.flags.FreqLock);
         EXPECT_FALSE(r.app.flags.NarrowLock);
         EXPECT_EQ(r.form.Shape3.color(), kRed);
       }},
      {"wide lock made narrow",
       [](SettledRig& r) { r.form.Command8.mouseDown(MouseButton::Left); },
       {"--lock-freq-narrow", "700"},
       [](SettledRig& r) {
         EXPECT_TRUE(r.app.flags.FreqLock);
         EXPECT_TRUE(r.app.flags.NarrowLock);
       }},
      {"wide lock kept",
       [](SettledRig& r) { r.form.Command8.mouseDown(MouseButton::Left); },
       {"--lock-freq", "700"},
       [](SettledRig& r) {
         // Pressing the button blindly a second time could release the lock, so the flag has to
         // look at the present state first.
         EXPECT_TRUE(r.app.flags.FreqLock);
         EXPECT_FALSE(r.app.flags.NarrowLock);
       }},
      {"AGC kept on",
       [](SettledRig& r) { r.form.Command11.click(); },
       {"--agc"},
       [](SettledRig& r) { EXPECT_TRUE(r.app.flags.AgcOn); }},
      {"filter kept on",
       [](SettledRig& r) { r.form.Command5.click(); },
       {"--filter"},
       [](SettledRig& r) { EXPECT_TRUE(r.app.flags.FilterOn); }},
      {"speed lock kept on",
       [](SettledRig& r) { r.form.Command4.click(); },
       {"--lock-speed", "20"},
       [](SettledRig& r) {
         EXPECT_TRUE(r.form.Shape1.visible());
         // The lock was already on, yet the new speed must still be taken over: 3 x 1200 / 20 =
         // 180 ms.
         EXPECT_DOUBLE_EQ(r.app.speed.DashMs, 180);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SettledRig rig;
    c.before(rig);
    ApplyDecodeSettings(rig.app, Parsed(c.flags));
    c.check(rig);
  }
}

}  // namespace
}  // namespace sv
