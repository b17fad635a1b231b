/*
 * Works the device, size and rate controls of the window and checks which wave device calls follow
 * and what the capture and spectrum state hold afterwards. Whether the window is running and
 * whether the device is open are separate states, because the setup panel and the device list can
 * open the device while the display is frozen. A new rate reopens a device that is open and leaves
 * a closed one closed. Tests that count calls clear the log just before the action, since start-up
 * has already opened the device once.
 */
#include <gtest/gtest.h>

#include <functional>

#include "app_rig.h"

namespace sv {
namespace {

// Being both fixture and rig lets the tests use form, app, wave and pump directly. A test that
// needs a window before its first activation, or several windows, builds its own AppRig.
class InputSelection : public ::testing::Test, public AppRig {
 protected:
  void SetUp() override { startUp(); }
};

TEST_F(InputSelection, DeviceListStartsWithTheSystemDefault) {
  EXPECT_EQ(form.Combo1.items(),
            (std::vector<std::string>{"Default input device", "Card A", "Card B", "Card C"}));
  EXPECT_EQ(form.Combo1.listIndex(), -1);  // nothing shown selected after start-up
  ASSERT_EQ(callsNamed("open").size(), 1u);
  EXPECT_EQ(callsNamed("open")[0].args[0], 0);  // without a saved choice: the first device
}

TEST_F(InputSelection, ChoosingAnEntryReopensThatDevice) {
  const struct {
    int entry;
    // The list has the system default in front of the cards, so the device number is the entry
    // less one: entry 3 is device 2, and entry 0 becomes -1.
    int64_t device;
  } cases[] = {{0, -1}, {3, 2}, {1, 0}};
  for (const auto& c : cases) {
    wave.clearCalls();
    form.Combo1.choose(c.entry);
    // The order matters: the old device is halted and its header released before the close, and
    // the new one gets its header and start before a buffer is queued.
    EXPECT_EQ(wave.callNames(),
              (std::vector<std::string>{"reset", "stop", "unprepareHeader", "close", "open",
                                        "prepareHeader", "start", "addBuffer"}))
        << c.entry;
    EXPECT_EQ(callsNamed("open").at(0).args[0], c.device);
    EXPECT_EQ(app.capture.DeviceIndex, c.device);
  }
}

// Load alone does not make the controls live. Entry 2 would select device 1, so an index still at
// 0 shows that the choice was ignored.
TEST_F(InputSelection, DeviceChoiceBeforeTheFirstActivationDoesNothing) {
  AppRig fresh;
  fresh.app.Load();
  fresh.form.Combo1.choose(2);
  EXPECT_TRUE(fresh.callsNamed("open").empty());
  EXPECT_EQ(fresh.app.capture.DeviceIndex, 0);
}

TEST_F(InputSelection, LargestSizeWhileRunningReopensWithA32768ByteBuffer) {
  wave.clearCalls();
  chooseSize("16384");
  EXPECT_EQ(app.spectrum.FftSize, 16384);
  // A sample takes two bytes, so 16384 samples need 32768 bytes, just as the starting size of 4096
  // needs 8192.
  EXPECT_EQ(app.capture.BufferBytes, 32768);
  ASSERT_EQ(callsNamed("addBuffer").size(), 1u);
  EXPECT_EQ(callsNamed("addBuffer")[0].args[0], 32768);
  EXPECT_EQ(callsNamed("close").size(), 1u);
}

TEST_F(InputSelection, SizeTextOutsideTheNineSizesIsNeverTakenOver) {
  // The texts cover a number between two sizes, no number, nothing at all, the power of two just
  // above the largest size, zero and a negative number.
  for (const char* text : {"1000", "abc", "", "32768", "0", "-64"}) {
    form.cboBins.setText(text);
    // The handler is called directly because setting the text is not a choice from the list.
    app.cboBins_Click();
    EXPECT_EQ(app.spectrum.FftSize, 4096) << text;
    EXPECT_EQ(app.capture.BufferBytes, 8192) << text;
  }
}

TEST_F(InputSelection, RateChosenWhileFrozenMovesTheBinsWithoutOpening) {
  form.CmdSwitch.click();  // Freeze
  // Computes the trace positions at 48000 Hz, so that there is a value to compare with after the
  // rate changes.
  app.scaler.ScaleTraces(2048);
  const double xBefore = app.points.Trace1X[100];
  wave.clearCalls();
  chooseRate("22050");
  EXPECT_EQ(app.spectrum.SampleRate, 22050);
  EXPECT_TRUE(callsNamed("open").empty());
  // The positions are read again only after this redraw, which has to place the bins by the new
  // rate although no new audio arrives.
  app.Redraw();
  // Bin 100 of 4096 lies at 100 / 4096 x rate on the 0..3000 Hz axis.
  EXPECT_NEAR(xBefore, 1000 * (100.0 / 4096 * 48000) / 3000, 1e-3);
  // Bin 100 moves from 1171.875 Hz at x = 390.6 to 538.3 Hz at x = 179.4.
  EXPECT_NEAR(app.points.Trace1X[100], 1000 * (100.0 / 4096 * 22050) / 3000, 1e-3);
}

TEST_F(InputSelection, RateChosenWhileRunningRestartsAtTheNewRate) {
  wave.clearCalls();
  chooseRate("11025");
  ASSERT_EQ(callsNamed("open").size(), 1u);
  EXPECT_EQ(callsNamed("open")[0].args[1], 11025);
}

TEST_F(InputSelection, TypedRateIsUsedAtTheNextOpening) {
  form.cboSRate.setText("8000");
  EXPECT_EQ(app.spectrum.SampleRate, 48000);  // follows only a list choice or an activation
  // The first click freezes and closes the device, the second starts and opens it again; the log
  // is cleared in between so that only the start is counted.
  form.CmdSwitch.click();
  wave.clearCalls();
  form.CmdSwitch.click();
  ASSERT_EQ(callsNamed("open").size(), 1u);
  EXPECT_EQ(callsNamed("open")[0].args[1], 8000);
}

// Whatever opens the device, and whatever the Rate box shows meanwhile, the rate that gives
// each bin its frequency is the rate the device records at.
TEST(InputSelectionRate, PlotScaleIsTheRateTheDeviceWasOpenedAt) {
  const struct {
    const char* what;
    std::function<void(AppRig&)> act;
    // Expected both as the rate passed to the last opening and as the rate the spectrum uses.
    int64_t openedAt;
  } cases[] = {
      {"rate chosen while frozen with the device opened by the setup panel",
       [](AppRig& r) {
         r.form.CmdSwitch.click();  // Freeze
         r.form.SS.click();         // opens the device although frozen
         r.chooseRate("22050");
       },
       22050},
      {"rate chosen while frozen with the device opened by the device list",
       [](AppRig& r) {
         r.form.CmdSwitch.click();
         r.form.Combo1.choose(2);
         r.chooseRate("11025");
       },
       11025},
      {"typed rate, then Freeze and Start",
       [](AppRig& r) {
         r.form.cboSRate.setText("22050");
         r.form.CmdSwitch.click();
         r.form.CmdSwitch.click();
       },
       22050},
      {"typed rate, then a device chosen",
       [](AppRig& r) {
         r.form.cboSRate.setText("8000");
         r.form.Combo1.choose(3);
       },
       8000},
      {"typed rate, then the setup panel opened",
       [](AppRig& r) {
         r.form.cboSRate.setText("44100");
         r.form.SS.click();
       },
       44100},
      {"typed rate, then a size chosen while running",
       [](AppRig& r) {
         r.form.cboSRate.setText("5512");
         r.chooseSize("1024");
       },
       5512},
      {"typed rate, then the window activated again (device not reopened)",
       [](AppRig& r) {
         r.form.cboSRate.setText("11025");
         // No opening follows, so the rate must stay at the 48000 of start-up although the box now
         // reads 11025.
         r.app.Activate();
       },
       48000},
  };
  for (const auto& c : cases) {
    AppRig rig;
    rig.startUp();
    c.act(rig);
    const std::vector<WaveCall> opens = rig.callsNamed("open");
    // Stops the test here, since back() on an empty vector is undefined.
    ASSERT_FALSE(opens.empty()) << c.what;
    EXPECT_TRUE(rig.app.capture.CaptureOpen) << c.what;
    // Start-up and some of the actions open the device too, so only the last opening tells the
    // rate now in use.
    EXPECT_EQ(opens.back().args[1], c.openedAt) << c.what;
    EXPECT_EQ(rig.app.spectrum.SampleRate, c.openedAt) << c.what;
  }
}

// Reopening for the new rate must not count as pressing Start: capture runs again, but the display
// stays frozen.
TEST_F(InputSelection, RateChosenWhileFrozenReopensADeviceThatIsOpenButKeepsTheButton) {
  form.CmdSwitch.click();
  form.SS.click();
  wave.clearCalls();
  chooseRate("22050");
  EXPECT_EQ(wave.callNames(),
            (std::vector<std::string>{"reset", "stop", "unprepareHeader", "close", "open",
                                      "prepareHeader", "start", "addBuffer"}));
  EXPECT_FALSE(app.Running);
  EXPECT_EQ(form.CmdSwitch.caption(), "Start");
}

TEST_F(InputSelection, RefusedRateIsReportedAndTheLoopStaysIdle) {
  // The refusal is set up here rather than caused by the text in the rate box. It applies to the
  // opening made by the second click, as the first only closes the device.
  wave.failCall("open", kWaveBadFormat);
  form.cboSRate.setText("not a rate");
  form.CmdSwitch.click();
  form.CmdSwitch.click();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0], wave.errorText(kWaveBadFormat));
  EXPECT_FALSE(app.capture.CaptureOpen);
  // True means that the loop goes on. With the device closed the pass has to wait for an event, or
  // the loop would spin.
  EXPECT_TRUE(app.ProcessPass());  // waits for an event instead of processing
  EXPECT_EQ(pump.waits(), 1);
}

TEST_F(InputSelection, SetupPanelOpensAndClosesAndStartsCaptureWhileFrozen) {
  form.CmdSwitch.click();  // Freeze: device closed
  EXPECT_FALSE(app.capture.CaptureOpen);
  form.SS.click();
  EXPECT_EQ(form.window.rect().width, 9925);
  EXPECT_EQ(form.window.rect().height, 10335);
  EXPECT_EQ(form.SS.caption(), "Close Setup");
  EXPECT_TRUE(app.capture.CaptureOpen);
  EXPECT_EQ(form.CmdSwitch.caption(), "Start");
  // The list showed no selection after start-up; opening the panel selects the entry of the device
  // in use, its number plus one.
  EXPECT_EQ(form.Combo1.listIndex(), 1);  // device 0
  EXPECT_EQ(form.Combo1.text(), "Card A");

  // Chosen while the panel is open, then checked after closing and reopening it, so the selection
  // must come from the device in use and not from the earlier one.
  form.Combo1.choose(3);
  form.SS.click();
  EXPECT_EQ(form.window.rect().width, 5150);
  EXPECT_EQ(form.window.rect().height, 5100);
  EXPECT_EQ(form.SS.caption(), "Setup");
  form.SS.click();
  EXPECT_EQ(form.Combo1.listIndex(), 3);  // still the device in use
  EXPECT_EQ(form.Combo1.text(), "Card C");
}

TEST_F(InputSelection, SizeChangeReopensADeviceOpenedByThePanelWhileFrozen) {
  form.CmdSwitch.click();
  form.SS.click();  // opens the device although frozen
  wave.clearCalls();
  chooseSize("64");
  ASSERT_EQ(callsNamed("addBuffer").size(), 1u);
  // 64 samples of two bytes each make the 128 bytes queued.
  EXPECT_EQ(callsNamed("addBuffer")[0].args[0], 128);
}

}  // namespace
}  // namespace sv

namespace sv {
namespace {

// A lost device is treated like a failed opening: one message with the device's error text,
// capture marked closed and the loop waiting. Choosing a device is enough to recover, without
// Freeze and Start.
TEST_F(InputSelection, LostDeviceClosesCaptureUntilTheNextOpening) {
  app.DeviceLost(kWaveDeviceBusy);
  EXPECT_FALSE(app.capture.CaptureOpen);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0], wave.errorText(kWaveDeviceBusy));
  EXPECT_EQ(dialogs.titles[0], "Sonavista");
  EXPECT_TRUE(app.ProcessPass());
  EXPECT_EQ(pump.waits(), 1);
  form.Combo1.choose(1);
  EXPECT_TRUE(app.capture.CaptureOpen);
}

}  // namespace
}  // namespace sv
