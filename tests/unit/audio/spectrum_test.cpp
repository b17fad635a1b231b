#include "audio/spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "adapters/scripted_wave_input.h"
#include "audio/capture.h"

namespace sv {
namespace {

struct SilentDialogs : Dialogs {
  void message(const std::string&, const std::string&) override {}
  std::optional<FontChoice> chooseFont(const FontChoice&) override { return std::nullopt; }
};

// Blocks of 16-bit samples: a sine of the given amplitude centred on bin `bin`, or a constant.
std::vector<int16_t> SineBlock(int n, int bin, double amplitude = 32767) {
  std::vector<int16_t> block(n);
  for (int i = 0; i < n; ++i)
    block[i] =
        static_cast<int16_t>(std::lround(amplitude * std::sin(2 * std::numbers::pi * bin * i / n)));
  return block;
}
std::vector<int16_t> ConstantBlock(int n, int16_t value) {
  return std::vector<int16_t>(n, value);
}

class SpectrumTest : public ::testing::Test {
 protected:
  // Capture running with a block of n samples; Trace1 as at program start (all 0 dB).
  void Start(int n) {
    state.FftSize = n;
    capture.BufferBytes = 2 * n;
    capture.StartCapture();
  }

  // What the processing loop does with one block: read and transform it, hand the buffer back,
  // merge the levels into the trace.
  void Block(const std::vector<int16_t>& samples) {
    ASSERT_TRUE(device.deliver(samples));
    ASSERT_TRUE(capture.blockDone());
    spectrum.GetAudio(capture);
    capture.StartCapture();
    spectrum.MergeBlock();
  }

  ScriptedWaveInput device;
  SilentDialogs dialogs;
  MainForm form;
  SpectrumState state;
  DecodeFlags flags;
  Capture capture{device, dialogs, form.cboSRate, "Sonavista"};
  Spectrum spectrum{state, form, flags};
};

TEST_F(SpectrumTest, FullScaleSineAtABinCentreReadsAbout66dB) {
  Start(4096);
  Block(SineBlock(4096, 100));
  EXPECT_NEAR(state.Trace1[100], 20 * std::log10(2048.0), 0.01);  // 66.2 dB
  // A sine on a bin centre leaves its neighbours at the noise of the 16-bit samples.
  EXPECT_LT(state.Trace1[98], 10);
  EXPECT_LT(state.Trace1[102], 10);
  EXPECT_EQ(state.TraceColor, kTraceGreen);
}

TEST_F(SpectrumTest, ZeroBlockOf64WritesMinus140dBIntoBinsZeroTo32Only) {
  Start(64);
  state.Trace1.fill(5.0);
  Block(ConstantBlock(64, 0));
  for (int i = 0; i <= 32; ++i) EXPECT_NEAR(state.Trace1[i], -140, 1e-9) << i;
  for (int i = 33; i < kTraceSlots; ++i) ASSERT_EQ(state.Trace1[i], 5.0) << i;
}

TEST_F(SpectrumTest, MaxHoldKeepsTheHighestLevelFromWhatTheTraceHeld) {
  Start(64);
  form.optMaxhold.setValue(true);
  Block(ConstantBlock(64, 0));
  EXPECT_EQ(state.Trace1[4], 0.0);  // held from the 0 dB start, not -140

  Block(SineBlock(64, 4));
  const double peak = state.Trace1[4];
  EXPECT_GT(peak, 25);
  Block(ConstantBlock(64, 0));
  EXPECT_EQ(state.Trace1[4], peak);

  form.optNormal.setValue(true);  // one block of Normal resets the hold
  Block(ConstantBlock(64, 0));
  EXPECT_NEAR(state.Trace1[4], -140, 1e-9);
}

TEST_F(SpectrumTest, AverageOfWeight10CoversAbout65PercentOfAStepIn10Blocks) {
  Start(64);
  Block(ConstantBlock(64, 0));  // Normal: every bin at -140 dB
  form.optAverage.setValue(true);
  ASSERT_EQ(form.scrAVG.value(), 10);
  const double from = -140, to = 20 * std::log10(64 * 0.5);  // DC of 0.5 in bin 0
  for (int block = 0; block < 10; ++block) Block(ConstantBlock(64, 16384));
  EXPECT_NEAR((state.Trace1[0] - from) / (to - from), 1 - std::pow(0.9, 10), 1e-9);  // 0.651

  form.scrAVG.setValue(1);  // weight 1 follows every block like Normal
  Block(ConstantBlock(64, 16384));
  EXPECT_NEAR(state.Trace1[0], to, 1e-6);
}

TEST_F(SpectrumTest, SettleHoldReusesThePreviousTransform) {
  Start(64);
  Block(SineBlock(64, 4));
  const auto before = state.Trace1;
  const auto transform = state.SampleRe;

  flags.SettleHold = true;
  state.TraceColor = 0;
  Block(ConstantBlock(64, 0));
  EXPECT_EQ(state.TraceColor, kTraceGreen);
  EXPECT_EQ(state.SampleRe, transform);
  EXPECT_EQ(state.Trace1, before);

  flags.SettleHold = false;
  Block(ConstantBlock(64, 0));
  EXPECT_NEAR(state.Trace1[4], -140, 1e-9);
}

TEST_F(SpectrumTest, NoModeSelectedLeavesTheTraceAsItWas) {
  Start(64);
  Block(SineBlock(64, 4));
  const auto before = state.Trace1;
  form.optNormal.setValue(false);
  Block(ConstantBlock(64, 0));
  EXPECT_EQ(state.Trace1, before);
}

TEST_F(SpectrumTest, AveragingWeightIsShownBesideItsScrollBar) {
  const struct {
    long long value;
    const char* caption;
  } cases[] = {{25, "Av 25"}, {1, "Av 1"}, {100, "Av 100"}, {0, "Av 100"}, {101, "Av 100"}};
  for (const auto& c : cases) {
    form.scrAVG.setValue(c.value);
    EXPECT_EQ(form.lblAV.caption(), c.caption) << c.value;
  }
}

}  // namespace
}  // namespace sv
