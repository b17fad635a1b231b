// What the robust decoder hears in the window: every sample of the stream, in order, however
// late the processing loop hands the buffer back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "adapters/fake_dialogs.h"
#include "adapters/fake_event_pump.h"
#include "adapters/memory_text_pane.h"
#include "adapters/recording_canvas.h"
#include "adapters/recording_key_sender.h"
#include "adapters/simulated_clock.h"
#include "adapters/streaming_wave_input.h"
#include "app/spec_display.h"

namespace sv {
namespace {

// The window's logic recording from a sound server's stream that carries a counter: sample k
// of the stream holds k mod 65536, so each sample heard tells where in the stream it was.
struct StreamRig {
  StreamingWaveInput wave;
  SimulatedClock clock;
  FakeEventPump pump;
  RecordingCanvas picture1, picture2, picture3;
  MemoryTextPane pane;
  FakeDialogs dialogs;
  FakeWindowHost host;
  RecordingHelpBrowser browser;
  RecordingKeySender keys;
  SpecDisplay app{
      Platform{wave, clock, pump, picture1, picture2, picture3, pane, dialogs, host, browser, keys},
      "/nonexistent/dict.txt", ""};
  MainForm& form = app.form;
  uint16_t next = 0;  // the counter value of the next sample to arrive

  void startUp() {
    clock.setSecondsSinceMidnight(12 * 3600);
    app.Load();
    form.window.setVisible(true);
    app.Activate();
  }
  static void Choose(ComboBox& box, const std::string& text) {
    for (size_t i = 0; i < box.items().size(); ++i)
      if (box.items()[i] == text) box.choose(static_cast<int>(i));
    ASSERT_EQ(box.text(), text);
  }
  // `samples` of the stream arrive in pieces of `piece` samples.
  void arrive(int samples, int piece) {
    std::vector<int16_t> chunk;
    while (samples > 0) {
      chunk.clear();
      for (int i = 0; i < std::min(piece, samples); ++i) chunk.push_back(int16_t(next++));
      wave.deliver(chunk);
      samples -= static_cast<int>(chunk.size());
    }
  }
  // The loop gets round to the blocks that are ready.
  void catchUp() {
    while (app.capture.blockDone()) app.ProcessPass();
  }
};

TEST(RobustInput, EverySampleOfTheStreamInOrderAtEverySizeAndRateAlsoWhenTheLoopIsLate) {
  for (const char* rate : {"48000", "11025"}) {
    for (const char* size : {"64", "256", "1024", "4096", "16384"}) {
      SCOPED_TRACE(std::string(rate) + " Hz, " + size + " samples");
      StreamRig rig;
      rig.startUp();
      rig.form.chkRobust.setValue(1);
      rig.form.DCW.click();
      StreamRig::Choose(rig.form.cboSRate, rate);
      StreamRig::Choose(rig.form.cboBins, size);
      ASSERT_TRUE(rig.app.robust.active());

      std::vector<uint16_t> heard;
      rig.app.robust.onHeard = [&heard](std::span<const float> block) {
        for (float v : block) heard.push_back(uint16_t(std::lround(v * 32768)));
      };
      const int block = std::stoi(size);
      // A loop busy for five and a half blocks, or for a second where that is less, but at
      // least for a block and a half: more than the two blocks kept of fresh sound.
      const int late = std::max(block * 3 / 2, std::min(block * 11 / 2, std::stoi(rate)));
      const int first = rig.next;
      // A prompt loop and a busy one by turns, the sound in pieces that do not match the block.
      for (int round = 0; round < 8; ++round) {
        const bool busy = round % 2 == 1;
        rig.arrive(busy ? late : block, busy ? block / 3 + 1 : block);
        rig.catchUp();
      }
      EXPECT_GE(heard.size(), size_t(4 * (block + late) - block));
      EXPECT_EQ(heard.size() % block, 0u);
      EXPECT_EQ(heard.front(), uint16_t(first));
      int gaps = 0;
      for (size_t i = 1; i < heard.size(); ++i) {
        if (heard[i] != uint16_t(heard[i - 1] + 1)) {
          if (gaps++ == 0)
            ADD_FAILURE() << "after sample " << i << " (" << heard[i - 1] << ") comes " << heard[i];
        }
      }
      EXPECT_EQ(gaps, 0);
    }
  }
}

TEST(RobustInput, WithoutItALateLoopGetsTheNewestSound) {
  // The window's own decoder times the key by the clock: after a busy spell its next block is
  // the newest sound, not a backlog. Only the robust decoder asks for every sample.
  for (const bool robust : {false, true}) {
    SCOPED_TRACE(robust ? "robust decoder" : "window's decoder");
    StreamRig rig;
    rig.startUp();
    rig.form.chkRobust.setValue(robust ? 1 : 0);
    rig.form.DCW.click();
    const int block = 256;
    rig.arrive(block, block);
    rig.catchUp();
    // Busy for five and a half blocks: the first fills the buffer, the rest waits.
    const uint16_t busyFrom = rig.next;
    rig.arrive(11 * block / 2, 100);
    ASSERT_TRUE(rig.app.capture.blockDone());
    rig.app.ProcessPass();  // reads the first block and hands the buffer back
    ASSERT_TRUE(rig.app.capture.blockDone());
    const auto start = uint16_t(std::lround(rig.app.capture.ReadSample(0) * 32768));
    EXPECT_EQ(start, robust ? uint16_t(busyFrom + block) : uint16_t(rig.next - 2 * block));
  }
}

}  // namespace
}  // namespace sv
