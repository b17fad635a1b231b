/*
 * Clicks through the window's decode mode and checks what it leaves in the form, the spectrum
 * settings and the capture. The DCW button is a toggle: one click applies the decode presets,
 * shows the decode controls and gets the device recording, and the next returns to the analyzer's
 * values. Every test begins with AppRig's startUp, so the order of the clicks after it decides
 * which change of mode is tested.
 */
#include <gtest/gtest.h>

#include "app_rig.h"

namespace sv {
namespace {

class DecodeMode : public ::testing::Test, public AppRig {
 protected:
  void SetUp() override { startUp(); }
  // The controls that come and go with the mode alone. Command9, Command10 and Shape3 are left out
  // because they also need the frequency lock.
  std::vector<const Control*> decodeControls() {
    return {&form.Command5,     &form.Command11, &form.Command2, &form.Command6, &form.Command4,
            &form.Command7,     &form.Command3,  &form.Command8, &form.CWSp,     &form.Label13,
            &form.RichTextBox1, &form.Label14,   &form.VScroll2};
  }
};

TEST_F(DecodeMode, EnteringPresetsTheReceiverSide) {
  const struct {
    bool alt;
    const char *samples, *rate, *fmin, *fmax;
    int center, reflvl, slowCpu;
  } cases[] = {{false, "256", "48000", "500", "1000", 1000, 0, 0},
               {true, "128", "11025", "460", "920", 920, -10, 1}};
  for (const auto& c : cases) {
    // A new rig for each case, apart from the fixture's own: on a shared window the second click
    // on DCW would leave the mode instead of entering it.
    AppRig rig;
    rig.startUp();
    // Set before the click, which applies the presets at once.
    rig.form.AltSetup.setValue(c.alt ? 1 : 0);
    rig.form.DCW.click();
    const MainForm& f = rig.form;
    EXPECT_EQ(f.cboBins.text(), c.samples);
    EXPECT_EQ(rig.app.spectrum.FftSize, std::stod(c.samples));
    EXPECT_EQ(f.cboSRate.text(), c.rate);
    EXPECT_EQ(f.txtFMin.text(), c.fmin);
    EXPECT_EQ(f.txtFMax.text(), c.fmax);
    EXPECT_EQ(f.CenterF.value(), c.center);
    EXPECT_EQ(f.scrReflvl.value(), c.reflvl);
    EXPECT_EQ(f.SlowCpu.value(), c.slowCpu);
    EXPECT_EQ(f.scrdBdiv.value(), 5);
    EXPECT_EQ(f.Thresh.value(), 880);
    EXPECT_EQ(f.CrossIt.value(), 500);
    EXPECT_EQ(f.CWSp.caption(), "0");
    EXPECT_EQ(f.DCW.caption(), "Stop Decode");
    EXPECT_EQ(f.window.rect().width, 5150);
    EXPECT_EQ(f.window.rect().height, 8370);
    EXPECT_EQ(f.CR.caption(), "Hide Scope");
    EXPECT_EQ(f.RichTextBox1.rect(), (Rect{300, 4455, 4350, 3045}));
    EXPECT_TRUE(f.Picture1.visible());
    EXPECT_TRUE(f.Picture2.visible());
    EXPECT_TRUE(rig.app.capture.CaptureOpen);
    EXPECT_EQ(f.CmdSwitch.caption(), "Freeze");
    EXPECT_TRUE(rig.app.flags.SettleHold);
    EXPECT_TRUE(f.Timer2.enabled());
    EXPECT_FALSE(f.Shape1.visible());
    // Two bytes for each 16-bit sample: 256 samples need 512 bytes, 128 need 256.
    EXPECT_EQ(rig.app.capture.BufferBytes, 2 * std::stoi(c.samples));
  }
}

TEST_F(DecodeMode, ButtonsShowAndHideWithTheMode) {
  form.DCW.click();
  for (const Control* c : decodeControls()) EXPECT_TRUE(c->visible());
  EXPECT_FALSE(form.Command9.visible());       // frequency arrows only with the lock
  form.Command8.mouseDown(MouseButton::Left);  // wide lock
  form.DCW.click();
  for (const Control* c : decodeControls()) EXPECT_FALSE(c->visible());
  EXPECT_FALSE(form.Shape3.visible());
  EXPECT_FALSE(form.Picture2.visible());  // the still waterfall strip leaves with the mode
  EXPECT_TRUE(form.Picture1.visible());
  EXPECT_EQ(form.window.rect().height, 5100);
  EXPECT_EQ(form.cboBins.text(), "4096");
  EXPECT_EQ(form.cboSRate.text(), "48000");
  EXPECT_EQ(app.spectrum.SampleRate, 48000);
  EXPECT_EQ(form.txtFMin.text(), "0");
  EXPECT_EQ(form.txtFMax.text(), "3000");
  EXPECT_EQ(form.scrdBdiv.value(), 10);
  EXPECT_EQ(app.capture.BufferBytes, 8192);
  EXPECT_EQ(form.DCW.caption(), "Decode CW");

  form.DCW.click();  // the lock survives: lamp and arrows come back
  EXPECT_TRUE(form.Shape3.visible());
  EXPECT_TRUE(form.Command9.visible());
  EXPECT_TRUE(form.Command10.visible());
}

TEST_F(DecodeMode, EnteringWhileFrozenStartsCapture) {
  form.CmdSwitch.click();
  form.DCW.click();
  EXPECT_TRUE(app.Running);
  EXPECT_TRUE(app.capture.CaptureOpen);
  EXPECT_EQ(form.CmdSwitch.caption(), "Freeze");
}

TEST_F(DecodeMode, LeavingReopensADeviceThePanelOpenedWhileFrozen) {
  form.DCW.click();
  form.CmdSwitch.click();  // frozen, device closed
  form.SS.click();         // the panel opens the device anyway
  // Forgets the earlier openings, so the one addBuffer counted below comes from leaving the mode.
  // Its 8192 bytes are the analyzer's 4096 samples; the decode size would give 512.
  wave.clearCalls();
  form.DCW.click();
  ASSERT_EQ(callsNamed("addBuffer").size(), 1u);
  EXPECT_EQ(callsNamed("addBuffer")[0].args[0], 8192);
}

TEST_F(DecodeMode, SettleTimerStillFiresAfterAQuickLeave) {
  // Leaving does not cancel the hold that entering began; it lasts until the timer ticks.
  form.DCW.click();
  form.DCW.click();
  EXPECT_TRUE(app.flags.SettleHold);
  form.Timer2.tick();
  EXPECT_FALSE(app.flags.SettleHold);
  EXPECT_FALSE(form.Timer2.enabled());
}

TEST_F(DecodeMode, HidingTheScopeOutsideDecodeModeStillSetsTheDecodeSize) {
  form.CR.click();
  EXPECT_EQ(form.CR.caption(), "View Scope");
  EXPECT_FALSE(form.Picture1.visible());
  EXPECT_FALSE(form.RichTextBox1.visible());
  EXPECT_EQ(form.window.rect().height, 5080);
  // Nothing here enters decode mode, yet each click on CR sets the transform size by AltSetup: 256
  // with it off, then 128 once it is on.
  EXPECT_EQ(app.spectrum.FftSize, 256);
  EXPECT_FALSE(form.Label9[0].visible());
  form.AltSetup.setValue(1);
  form.CR.click();
  EXPECT_EQ(form.CR.caption(), "Hide Scope");
  EXPECT_EQ(app.spectrum.FftSize, 128);
  EXPECT_EQ(form.window.rect().height, 8370);
  EXPECT_TRUE(form.Label9[0].visible());
}

}  // namespace
}  // namespace sv
