/*
 * Drives Capture against a scripted wave input and checks the exact order of device calls, the
 * message boxes and the samples read back. StartCapture opens the device if needed and queues one
 * buffer; a delivered block sets the done flag, and the next StartCapture queues the same buffer
 * again. StopCapture resets, stops, unprepares and closes, then releases the buffer. The failure
 * tests make one device call fail and follow what is still called afterwards and what state is
 * left.
 */
#include "audio/capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "adapters/scripted_wave_input.h"

namespace sv {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Message boxes as they were shown; `whileShown` plays a handler that runs inside the box.
struct RecordingDialogs : Dialogs {
  struct Box {
    std::string text, title;
  };
  std::vector<Box> boxes;
  // Runs after the box is recorded and before message() returns, so a test can change the capture
  // while StartCapture is still in the middle of its steps.
  std::function<void()> whileShown;

  void message(const std::string& text, const std::string& title) override {
    boxes.push_back({text, title});
    if (whileShown) whileShown();
  }
  std::optional<FontChoice> chooseFont(const FontChoice&) override { return std::nullopt; }
};

class CaptureTest : public ::testing::Test {
 protected:
  // Two bytes per 16-bit mono sample, so 64 samples make 128 bytes. It has to be set before the
  // first StartCapture, because the size is taken over at the opening.
  CaptureTest() { capture.BufferBytes = 2 * kBlock; }

  // Calls made to the device from now on, by name.
  std::vector<std::string> CallsDuring(const std::function<void()>& action) {
    // Drops the calls of the setup, so that device.calls() afterwards also holds only those of the
    // action; the tests that look at arguments or results rely on this.
    device.clearCalls();
    action();
    return device.callNames();
  }

  static constexpr int kBlock = 64;  // samples per block
  ScriptedWaveInput device{{"Line in", "Microphone"}};
  RecordingDialogs dialogs;
  ComboBox rateBox{{"48000", "44100", "22050", "11025", "5512"}, "48000", true};
  // Declared last and therefore destroyed first: its destructor closes the device, which must
  // still exist then.
  Capture capture{device, dialogs, rateBox, "Sonavista"};
};

TEST_F(CaptureTest, OpensThenPreparesStartsAndQueuesInThatOrder) {
  EXPECT_THAT(CallsDuring([&] { capture.StartCapture(); }),
              ElementsAre("open", "prepareHeader", "start", "addBuffer"));
  // Device 0, the rate in the box, and 96000 bytes per second, which is 48000 samples of 2 bytes.
  EXPECT_EQ(device.calls()[0].args, (std::vector<int64_t>{0, 48000, 96000}));
  EXPECT_TRUE(capture.CaptureOpen);
  EXPECT_TRUE(device.bufferQueued());
  EXPECT_FALSE(capture.blockDone());
  EXPECT_THAT(dialogs.boxes, IsEmpty());
}

TEST_F(CaptureTest, HandsTheSameBufferBackWithoutReopening) {
  capture.StartCapture();
  const uint8_t* buffer = capture.WaveHeader.data;
  EXPECT_TRUE(device.deliver(std::vector<int16_t>(kBlock, 100)));
  EXPECT_TRUE(capture.blockDone());

  EXPECT_THAT(CallsDuring([&] { capture.StartCapture(); }),
              ElementsAre("prepareHeader", "start", "addBuffer"));
  // Queueing again clears the done flag, so the old block does not count as a new one.
  EXPECT_FALSE(capture.blockDone());
  EXPECT_EQ(capture.WaveHeader.data, buffer);
  EXPECT_THAT(dialogs.boxes, IsEmpty());
}

TEST_F(CaptureTest, SoundBetweenTheDoneFlagAndTheRequeueIsLost) {
  capture.StartCapture();
  std::vector<int16_t> twoBlocks(2 * kBlock);
  // A rising ramp gives each sample its own value, which shows which half of the delivery reached
  // the buffer.
  for (int i = 0; i < 2 * kBlock; ++i) twoBlocks[i] = static_cast<int16_t>(i);
  EXPECT_TRUE(device.deliver(twoBlocks));
  // Sample 63 still holds 63, so the second 64 samples did not overwrite the first block.
  EXPECT_EQ(capture.ReadSample(kBlock - 1), (kBlock - 1) / 32768.0);
  EXPECT_FALSE(device.deliver(std::vector<int16_t>(kBlock, 5)));  // nothing queued: dropped

  capture.StartCapture();
  EXPECT_TRUE(device.deliver(std::vector<int16_t>(kBlock, 9)));
  EXPECT_EQ(capture.ReadSample(0), 9 / 32768.0);
}

TEST_F(CaptureTest, StopsInOrderAndASecondStopTouchesNoDevice) {
  capture.StartCapture();
  EXPECT_THAT(CallsDuring([&] { capture.StopCapture(); }),
              ElementsAre("reset", "stop", "unprepareHeader", "close"));
  EXPECT_FALSE(capture.CaptureOpen);
  EXPECT_FALSE(device.isOpen());
  EXPECT_EQ(capture.WaveHeader.data, nullptr);  // buffer released
  // The calls must also succeed, not just come in this order.
  EXPECT_THAT(device.calls(), ::testing::Each(::testing::Field(&WaveCall::result, kWaveOk)));

  // The decision to touch the device does not rest on this public flag alone: setting it by hand
  // after a stop causes no device call.
  capture.CaptureOpen = true;  // even a stale flag is only cleared
  EXPECT_THAT(CallsDuring([&] { capture.StopCapture(); }), IsEmpty());
  EXPECT_FALSE(capture.CaptureOpen);
}

TEST_F(CaptureTest, RefusedOpeningIsReportedAndQueuesNothing) {
  // The scripted failure stays in force until the call is set back to kWaveOk, as is done further
  // down.
  device.failCall("open", kWaveDeviceBusy);
  EXPECT_THAT(CallsDuring([&] { capture.StartCapture(); }), ElementsAre("open", "errorText"));
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text, device.errorText(kWaveDeviceBusy));
  EXPECT_EQ(dialogs.boxes[0].title, "Sonavista");
  EXPECT_EQ(capture.WaveResult, kWaveDeviceBusy);
  EXPECT_FALSE(capture.CaptureOpen);
  EXPECT_FALSE(device.bufferQueued());
  EXPECT_EQ(capture.WaveHeader.data, nullptr);  // the buffer is released at once
  EXPECT_EQ(capture.ReadSample(0), 0.0);

  EXPECT_THAT(CallsDuring([&] { capture.StopCapture(); }), IsEmpty());

  device.failCall("open", kWaveOk);  // the next Start tries again
  capture.StartCapture();
  EXPECT_TRUE(capture.CaptureOpen);
  EXPECT_TRUE(device.bufferQueued());
}

TEST_F(CaptureTest, FailedPrepareIsReportedAndTheFailingAddToo) {
  // A failed prepare does not end the sequence. Start and addBuffer are still called, and the add
  // then fails because the header is unprepared, which gives the second box.
  device.failCall("prepareHeader", kWaveNoMemory);
  EXPECT_THAT(CallsDuring([&] { capture.StartCapture(); }),
              ElementsAre("open", "prepareHeader", "errorText", "start", "addBuffer", "errorText"));
  ASSERT_EQ(dialogs.boxes.size(), 2u);
  EXPECT_EQ(dialogs.boxes[0].text, device.errorText(kWaveNoMemory));
  EXPECT_EQ(dialogs.boxes[1].text, device.errorText(kWaveUnprepared));
  // Open but nothing queued: no block ever arrives until the device is reopened.
  EXPECT_TRUE(capture.CaptureOpen);
  EXPECT_FALSE(device.deliver(std::vector<int16_t>(kBlock, 1)));
  EXPECT_FALSE(capture.blockDone());
}

TEST_F(CaptureTest, FailedAddIsReportedAndNoBlockArrives) {
  device.failCall("addBuffer", kWaveNoMemory);
  capture.StartCapture();
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_EQ(dialogs.boxes[0].text, device.errorText(kWaveNoMemory));
  EXPECT_TRUE(capture.CaptureOpen);
  EXPECT_FALSE(device.deliver(std::vector<int16_t>(kBlock, 1)));
  EXPECT_FALSE(capture.blockDone());
}

TEST_F(CaptureTest, ABlockThatCouldNotBeRequeuedIsNotProcessedAgain) {
  capture.StartCapture();
  device.deliver(std::vector<int16_t>(kBlock, 1));
  ASSERT_TRUE(capture.blockDone());
  device.failCall("addBuffer", kWaveNoMemory);
  // The done flag must be cleared even though the add fails; otherwise a loop polling blockDone()
  // would take the old samples for a new block.
  capture.StartCapture();
  EXPECT_EQ(dialogs.boxes.size(), 1u);
  EXPECT_FALSE(capture.blockDone());
}

// The text is read as a leading number and rounded with ties to even: 11025.5 becomes 11026, but
// 44100.5 becomes 44100. Text without a number, a negative value, or one above the 32-bit limit of
// 4294967295 gives rate 0, and the opening is refused with one box.
TEST_F(CaptureTest, ReadsTheRateFromTheBoxAtEachOpening) {
  const struct {
    const char* text;
    uint32_t rate;
    bool refused;
  } cases[] = {
      {"5512", 5512, false},
      {"48000", 48000, false},
      {"11025.5", 11026, false},
      {"44100.5", 44100, false},
      {"22050 Hz", 22050, false},
      {"fast", 0, true},
      {"", 0, true},
      {"-8000", 0, true},
      {"5000000000", 0, true},
  };
  for (const auto& c : cases) {
    rateBox.setText(c.text);
    dialogs.boxes.clear();
    capture.StartCapture();
    EXPECT_EQ(capture.WaveFormat.samplesPerSec, c.rate) << c.text;
    EXPECT_EQ(capture.WaveFormat.avgBytesPerSec, 2 * c.rate) << c.text;
    EXPECT_EQ(capture.WaveFormat.blockAlign, 2) << c.text;
    EXPECT_EQ(capture.WaveFormat.bitsPerSample, 16) << c.text;
    EXPECT_EQ(capture.WaveFormat.channels, 1) << c.text;
    EXPECT_EQ(dialogs.boxes.size(), c.refused ? 1u : 0u) << c.text;
    EXPECT_EQ(capture.CaptureOpen, !c.refused) << c.text;
    // The rate is read only at an opening, so the device has to be closed before the next case.
    capture.StopCapture();
  }
}

TEST_F(CaptureTest, DeviceIndexMinusOneOpensTheDefaultInput) {
  capture.DeviceIndex = -1;
  capture.StartCapture();
  EXPECT_EQ(device.calls()[0].args[0], -1);
  EXPECT_TRUE(capture.CaptureOpen);
}

TEST_F(CaptureTest, ReadsSixteenBitSamplesScaledToPlusMinusOne) {
  capture.StartCapture();
  std::vector<int16_t> block(kBlock, 0);
  // The bit pattern 0x8000 is -32768, which divided by 32768 gives exactly -1. The largest
  // positive sample, 32767, stays just below 1.
  block[0] = static_cast<int16_t>(0x8000);
  block[1] = 0x7FFF;
  block[2] = 1;
  block[3] = -1;
  block[kBlock - 1] = 0x4000;
  device.deliver(block);
  EXPECT_EQ(capture.ReadSample(0), -1.0);
  EXPECT_EQ(capture.ReadSample(1), 32767.0 / 32768.0);
  EXPECT_EQ(capture.ReadSample(2), 1.0 / 32768.0);
  EXPECT_EQ(capture.ReadSample(3), -1.0 / 32768.0);
  EXPECT_EQ(capture.ReadSample(4), 0.0);
  EXPECT_EQ(capture.ReadSample(kBlock - 1), 0.5);
  // Nothing outside the block is ever read.
  for (int32_t index : {kBlock, kBlock + 1, -1, INT32_MAX, INT32_MIN})
    EXPECT_EQ(capture.ReadSample(index), 0.0) << index;
}

TEST_F(CaptureTest, BufferHoldsOneBlockSizedAtTheOpening) {
  capture.BufferBytes = 2 * 4096;
  capture.StartCapture();
  EXPECT_EQ(capture.WaveHeader.bufferLength, 8192u);
  // 4095 of 4096 samples leave the buffer unfinished, so no block is reported; the single sample
  // that follows completes it.
  EXPECT_FALSE(device.deliver(std::vector<int16_t>(4095, 7)));
  EXPECT_TRUE(device.deliver(std::vector<int16_t>(1, 7)));
  EXPECT_EQ(capture.ReadSample(4095), 7 / 32768.0);
  EXPECT_EQ(capture.ReadSample(4096), 0.0);

  capture.BufferBytes = 2 * 1024;  // a new size waits for the next opening
  // The device is still open, so this only queues the existing 8192-byte buffer again. The new
  // size of 2048 bytes shows after the stop and reopening below.
  capture.StartCapture();
  EXPECT_EQ(capture.WaveHeader.bufferLength, 8192u);
  capture.StopCapture();
  capture.StartCapture();
  EXPECT_EQ(capture.WaveHeader.bufferLength, 2048u);
}

TEST_F(CaptureTest, StopsItsStepsWhenTheMessageBoxClosedTheDevice) {
  device.failCall("prepareHeader", kWaveNoMemory);
  // Closes the capture from inside the error box. StartCapture must notice this when the box
  // returns: going on to start and addBuffer would use a closed device and a released buffer.
  dialogs.whileShown = [&] { capture.StopCapture(); };
  EXPECT_THAT(CallsDuring([&] { capture.StartCapture(); }),
              ElementsAre("open", "prepareHeader", "errorText", "reset", "stop", "unprepareHeader",
                          "close"));
  EXPECT_FALSE(capture.CaptureOpen);
  EXPECT_FALSE(device.isOpen());
}

TEST_F(CaptureTest, ReopensCleanlyWhenCaptureOpenWasClearedWithoutStop) {
  capture.StartCapture();
  // The device itself is still open. The next StartCapture has to close it completely before
  // opening it again, or the old handle and its queued buffer would be left behind.
  capture.CaptureOpen = false;
  EXPECT_THAT(CallsDuring([&] { capture.StartCapture(); }),
              ElementsAre("reset", "stop", "unprepareHeader", "close", "open", "prepareHeader",
                          "start", "addBuffer"));
  EXPECT_TRUE(capture.CaptureOpen);
  EXPECT_THAT(dialogs.boxes, IsEmpty());
}

TEST(CaptureLifetime, ClosesTheDeviceWhenDestroyed) {
  ScriptedWaveInput device;
  RecordingDialogs dialogs;
  ComboBox rateBox{{}, "48000", true};
  {
    // The inner scope ends the capture's life before the device's, so the check after it sees what
    // the destructor did without any StopCapture call.
    Capture capture{device, dialogs, rateBox, "Sonavista"};
    capture.BufferBytes = 128;
    capture.StartCapture();
    ASSERT_TRUE(device.isOpen());
  }
  EXPECT_FALSE(device.isOpen());
}

}  // namespace
}  // namespace sv
