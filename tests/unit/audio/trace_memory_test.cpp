/*
 * Exercises the buttons that store Trace 1 into Trace 2, show Trace 2 and switch the trace
 * difference. The tests click the form's buttons and then read the shared SpectrumState and the
 * captions, so they also cover the wiring between form and memory.
 */
#include "audio/trace_memory.h"

#include <gtest/gtest.h>

namespace sv {
namespace {

class TraceMemoryTest : public ::testing::Test {
 protected:
  MainForm form;
  SpectrumState state;
  // Declared last because it is built on references to the two members above.
  TraceMemory memory{state, form};
};

TEST_F(TraceMemoryTest, StoreCopiesTheLiveBinsAndRepeatsTheLastUpTo8192) {
  state.FftSize = 1024;
  for (int i = 0; i < kTraceSlots; ++i) state.Trace1[i] = -i;  // bins above 512 are stale
  // A marker just past the last bin to be filled, 16384 / 2 = 8192.
  state.Trace2[8193] = 77;
  form.cmdStore.click();
  for (int i = 0; i <= 512; ++i) ASSERT_EQ(state.Trace2[i], -i) << i;
  // Bin 512 is the last live one at size 1024, so its -512 is repeated instead of the stale values
  // above it.
  for (int i = 512; i <= 8192; ++i) ASSERT_EQ(state.Trace2[i], -512) << i;
  EXPECT_EQ(state.Trace2[8193], 77);
  EXPECT_EQ(form.cmdStore.caption(), "Store Trace 2");
}

TEST_F(TraceMemoryTest, StoreAtTheLargestSizeFillsEveryBinTo8192) {
  state.FftSize = 16384;
  for (int i = 0; i < kTraceSlots; ++i) state.Trace1[i] = i;
  form.cmdStore.click();
  for (int i = 0; i <= 8192; ++i) ASSERT_EQ(state.Trace2[i], i) << i;
  EXPECT_EQ(state.Trace2[8193], 0);
}

TEST_F(TraceMemoryTest, DisplayButtonTogglesTrace2AndItsCaption) {
  ASSERT_FALSE(state.ShowTrace2);
  form.cmdDisplaytrace.click();
  EXPECT_TRUE(state.ShowTrace2);
  // The caption names what the next click will do, not the present state.
  EXPECT_EQ(form.cmdDisplaytrace.caption(), "Trace 2 OFF");
  form.cmdDisplaytrace.click();
  EXPECT_FALSE(state.ShowTrace2);
  EXPECT_EQ(form.cmdDisplaytrace.caption(), "Display Trace 2");
}

TEST_F(TraceMemoryTest, MathButtonTogglesTheDifferenceAndLeavesTheDesignCaptionBehind) {
  // The design caption lacks the blank before the minus; the captions set by clicks have it, so
  // two clicks do not bring back the first text.
  ASSERT_EQ(form.cmdTracemath.caption(), "Trace 1- Trace 2 ON");
  form.cmdTracemath.click();
  EXPECT_TRUE(state.TraceMath);
  EXPECT_EQ(form.cmdTracemath.caption(), "Trace 1 - Trace 2 OFF");
  form.cmdTracemath.click();
  EXPECT_FALSE(state.TraceMath);
  EXPECT_EQ(form.cmdTracemath.caption(), "Trace 1 - Trace 2 ON");
}

}  // namespace
}  // namespace sv
