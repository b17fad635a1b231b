#include <gtest/gtest.h>

#include <cmath>

#include "app_rig.h"

namespace sv {
namespace {

class LifeCycle : public ::testing::Test, public AppRig {};

TEST_F(LifeCycle, StartsInTheFixedStartUpState) {
  startUp();
  EXPECT_EQ(form.window.rect().height, 5100);
  EXPECT_EQ(form.DCW.caption(), "Decode CW");
  EXPECT_FALSE(app.flags.CwMode);
  EXPECT_EQ(app.spectrum.FftSize, 4096);
  EXPECT_EQ(app.capture.BufferBytes, 8192);
  EXPECT_EQ(app.spectrum.SampleRate, 48000);
  EXPECT_EQ(form.txtFMin.text(), "0");
  EXPECT_EQ(form.txtFMax.text(), "3000");
  EXPECT_EQ(form.Label9[10].caption(), "3000");
  EXPECT_TRUE(app.Running);
  EXPECT_EQ(form.CmdSwitch.caption(), "Freeze");
  EXPECT_TRUE(app.capture.CaptureOpen);
  EXPECT_EQ(form.cboBins.items().size(), 9u);
  EXPECT_FALSE(form.Command3.visible());
  EXPECT_FALSE(form.Command7.visible());
  EXPECT_EQ(app.levels.GridColor, Grey(255));
  EXPECT_EQ(app.morse.MorseCode[58], "-....-");
}

TEST_F(LifeCycle, ActivatingAgainKeepsTheStateButResetsTheAverage) {
  startUp();
  form.scrAVG.setValue(40);
  form.cmdDisplaytrace.click();
  form.CmdSwitch.click();  // Freeze
  wave.clearCalls();
  app.Activate();
  EXPECT_EQ(form.scrAVG.value(), 10);
  EXPECT_EQ(form.lblAV.caption(), "Av 10");
  EXPECT_EQ(form.cboBins.items().size(), 9u);
  EXPECT_EQ(form.CmdSwitch.caption(), "Start");
  EXPECT_TRUE(app.spectrum.ShowTrace2);
  EXPECT_TRUE(callsNamed("open").empty());  // the settings are not loaded again
}

TEST_F(LifeCycle, FirstTimerTickRunsTheLoopUntilClose) {
  startUp();
  int passes = 0;
  pump.onDispatch = [&] {
    if (++passes == 5) form.Command1.click();
  };
  bool unloadedSeen = false;
  app.onUnloaded = [&] { unloadedSeen = true; };
  form.Timer1.tick();
  EXPECT_FALSE(form.Timer1.enabled());
  EXPECT_TRUE(unloadedSeen);
  EXPECT_TRUE(app.unloaded());
  EXPECT_FALSE(form.window.visible());
  EXPECT_FALSE(app.capture.CaptureOpen);
  // The loop waited for events instead of spinning while no block was ready.
  EXPECT_GT(pump.waits(), 0);
}

TEST_F(LifeCycle, TimerTickBeforeTheWindowShowsStartsNothing) {
  app.Load();
  form.Timer1.tick();
  EXPECT_TRUE(form.Timer1.enabled());
  EXPECT_TRUE(app.LoopPending);
}

// No audio server: the opening of the first activation fails, and its message box dispatches
// the 1 ms tick of Timer1 as every modal box dispatches timers.
TEST_F(LifeCycle, MessageBoxOfTheFirstActivationDoesNotStartTheLoop) {
  wave.setDeviceNames({});
  wave.failCall("open", kWaveNoDriver);
  dialogs.whileShown = [&] {
    if (form.Timer1.enabled()) form.Timer1.tick();
  };
  // What the user does at the loop's passes: open Setup (its opening fails again), then, the
  // server back, choose the default input, then Close. A loop started too early ends here too.
  std::vector<std::function<void()>> steps = {
      [&] { form.SS.click(); },
      [&] {
        wave.setDeviceNames({"Card A"});
        wave.failCall("open", kWaveOk);
        form.Combo1.choose(0);
        EXPECT_TRUE(app.capture.CaptureOpen) << "choosing the input did not start capture";
      },
      [&] { form.Command1.click(); },
  };
  size_t passes = 0;
  pump.onDispatch = [&] {
    if (passes < steps.size()) steps[passes++]();
  };
  startUp();

  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(passes, 0u) << "the loop ran inside the message box";
  // The activation finished: the window is up in its start-up state, the graticule drawn.
  EXPECT_TRUE(app.Activated);
  EXPECT_TRUE(form.window.visible());
  EXPECT_FALSE(app.unloaded());
  EXPECT_EQ(form.CmdSwitch.caption(), "Freeze");
  EXPECT_FALSE(app.capture.CaptureOpen);
  EXPECT_EQ(form.cboBins.items().size(), 9u);
  EXPECT_EQ(app.levels.DbPerDiv, 10);
  EXPECT_EQ(app.levels.GridColor, Grey(255));
  EXPECT_FALSE(picture1.callsOf(CanvasCall::Kind::Line).empty());
  EXPECT_TRUE(form.Timer1.enabled());

  // The next tick starts the loop, and the window works in it.
  bool unloadedSeen = false;
  app.onUnloaded = [&] { unloadedSeen = true; };
  wave.clearCalls();
  form.Timer1.tick();
  EXPECT_EQ(passes, steps.size());
  EXPECT_EQ(form.SS.caption(), "Close Setup");
  EXPECT_EQ(form.Combo1.items(), std::vector<std::string>{"Default input device"});
  EXPECT_EQ(dialogs.messages.size(), 2u);  // Setup tried the opening again
  const std::vector<WaveCall> opens = callsNamed("open");
  ASSERT_FALSE(opens.empty());
  EXPECT_EQ(opens.back().args.front(), -1);
  EXPECT_EQ(opens.back().result, kWaveOk);
  EXPECT_TRUE(unloadedSeen);
  EXPECT_FALSE(app.capture.CaptureOpen);
}

TEST_F(LifeCycle, EachFinishedBlockIsProcessedAndHandedBack) {
  startUp();
  std::vector<int16_t> block(4096);
  for (size_t i = 0; i < block.size(); ++i)
    block[i] = static_cast<int16_t>(16384 * std::sin(2 * M_PI * 1000.0 * i / 48000));
  ASSERT_TRUE(wave.deliver(block));
  wave.clearCalls();
  picture1.forgetCalls();
  EXPECT_TRUE(app.ProcessPass());
  EXPECT_EQ(wave.callNames(), (std::vector<std::string>{"prepareHeader", "start", "addBuffer"}));
  // 1000 Hz lies in bin 85.33 of 4096 at 48000 Hz: the strongest bins are 85 and 86.
  const auto& t = app.spectrum.Trace1;
  const auto peak = std::max_element(t.begin(), t.begin() + 2049) - t.begin();
  EXPECT_TRUE(peak == 85 || peak == 86) << peak;
  EXPECT_FALSE(picture1.callsOf(CanvasCall::Kind::Line).empty());
}

TEST_F(LifeCycle, FreezeAndStart) {
  startUp();
  wave.clearCalls();
  form.CmdSwitch.click();
  EXPECT_EQ(form.CmdSwitch.caption(), "Start");
  EXPECT_FALSE(app.Running);
  EXPECT_EQ(wave.callNames(),
            (std::vector<std::string>{"reset", "stop", "unprepareHeader", "close"}));
  wave.clearCalls();
  picture1.forgetCalls();
  form.CmdSwitch.click();
  EXPECT_EQ(form.CmdSwitch.caption(), "Freeze");
  EXPECT_TRUE(app.Running);
  EXPECT_EQ(callsNamed("open").size(), 1u);
  EXPECT_FALSE(picture1.callsOf(CanvasCall::Kind::Clear).empty());
}

TEST_F(LifeCycle, FreezeInDecodeModeWaitsBrieflyFirst) {
  startUp();
  form.DCW.click();
  form.CmdSwitch.click();
  EXPECT_EQ(pump.timedDispatches(), std::vector<int>{50});
  clock.setSecondsSinceMidnight(10);  // just after midnight the pause is skipped
  form.CmdSwitch.click();
  EXPECT_EQ(pump.timedDispatches().size(), 1u);
}

TEST_F(LifeCycle, CloseBoxStopsCaptureAndIsCancelledFirst) {
  startUp();
  EXPECT_TRUE(app.QueryUnload(UnloadMode::CloseBox));
  EXPECT_TRUE(app.QuitRequested);
  EXPECT_FALSE(app.capture.CaptureOpen);
  EXPECT_TRUE(form.window.visible());
  EXPECT_FALSE(app.ProcessPass());
}

TEST_F(LifeCycle, CloseRequestOfTheSystemIsNotCancelled) {
  startUp();
  EXPECT_FALSE(app.QueryUnload(UnloadMode::System));
  app.Unload();
  app.Unload();  // a second unload has no effect
  EXPECT_TRUE(app.unloaded());
}

TEST_F(LifeCycle, StayOnTopFollowsTheCheckBox) {
  startUp();
  form.Check1.setValue(1);
  form.Check1.setValue(0);
  EXPECT_EQ(host.topmost, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace sv
