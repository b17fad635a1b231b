#include "display/waterfall.h"

#include <gtest/gtest.h>

#include <vector>

#include "adapters/recording_canvas.h"

namespace sv {
namespace {

using Kind = CanvasCall::Kind;

// A running analyzer with a strip 249 pixels wide, "Slow CPU" checked as designed.
class WaterfallTest : public ::testing::Test {
 protected:
  WaterfallTest() { form.CmdSwitch.setCaption("Freeze"); }

  // Calls WaterFall with a fresh level each time, as the detector would hold it.
  void call(int times, int16_t level = 1) {
    for (int n = 0; n < times; ++n) {
      int16_t held = level;
      waterfall.WaterFall(held);
    }
  }
  std::vector<CanvasCall> strokes() const { return strip.callsOf(Kind::LineTo); }

  RecordingCanvas strip{249};
  RecordingCanvas copy{249};
  MainForm form;
  Waterfall waterfall{strip, copy, form};
};

TEST_F(WaterfallTest, FrozenDisplayChangesNothing) {
  form.CmdSwitch.setCaption("Start");
  form.SlowCpu.setValue(0);
  int16_t level = 0;
  for (int n = 0; n < 3; ++n) waterfall.WaterFall(level);
  EXPECT_EQ(level, 0);
  EXPECT_TRUE(strip.calls().empty());

  // The skip counter did not move: the first running call is still a skipped one.
  form.CmdSwitch.setCaption("Freeze");
  call(1);
  EXPECT_TRUE(strip.callsOf(Kind::MoveTo).empty());
  call(1);
  EXPECT_EQ(strip.callsOf(Kind::MoveTo).size(), 1u);
}

TEST_F(WaterfallTest, FirstDrawingCallOnlyPlacesThePenOnTheBand) {
  call(1);
  const auto moves = strip.callsOf(Kind::MoveTo);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].x1, 0);
  EXPECT_EQ(moves[0].y1, 48);
  EXPECT_TRUE(strokes().empty());

  call(1);
  const auto lines = strokes();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(strip.penWidth(), 3);
  // A rising stroke from the pen to the band's top, then down to its bottom, at x = 2.
  EXPECT_EQ(lines[0].x1, 0);
  EXPECT_EQ(lines[0].y1, 48);
  EXPECT_EQ(lines[0].x2, 2);
  EXPECT_EQ(lines[0].y2, 45);
  EXPECT_EQ(lines[1].x2, 2);
  EXPECT_EQ(lines[1].y2, 48);
}

TEST_F(WaterfallTest, EveryCallSetsTheStripScale) {
  form.SlowCpu.setValue(0);
  call(3);
  const auto scales = strip.callsOf(Kind::SetScale);
  ASSERT_EQ(scales.size(), 3u);
  for (const auto& s : scales) {
    EXPECT_EQ(s.x1, 0);
    EXPECT_EQ(s.y1, 0);
    EXPECT_EQ(s.x2, 249);
    EXPECT_EQ(s.y2, 64);
  }
}

TEST_F(WaterfallTest, WithoutSlowCpuEverySecondCallDraws) {
  form.SlowCpu.setValue(0);
  int16_t level = 20;
  waterfall.WaterFall(level);  // call 1: skipped, level untouched
  EXPECT_EQ(level, 20);
  waterfall.WaterFall(level);  // call 2: places the pen
  EXPECT_EQ(level, 18);
  EXPECT_EQ(strip.callsOf(Kind::MoveTo).size(), 1u);
  call(1);  // call 3: skipped
  EXPECT_TRUE(strokes().empty());
  call(1);  // call 4: the first stroke
  EXPECT_EQ(strokes().size(), 2u);
  call(2);  // calls 5 and 6
  EXPECT_EQ(strokes().size(), 4u);
  EXPECT_EQ(strokes().back().x2, 4);
}

TEST_F(WaterfallTest, WithSlowCpuEveryCallDraws) {
  call(4);
  EXPECT_EQ(strokes().size(), 6u);
  EXPECT_EQ(strokes().back().x2, 6);
}

TEST_F(WaterfallTest, LevelSetsTheGreyOfTheStroke) {
  const struct {
    int16_t level;
    int16_t k;
    int grey;
  } cases[] = {{0, 0, 8},     {1, 0, 8},     {2, 4, 56},    {10, 14, 176},
               {17, 17, 212}, {20, 18, 224}, {35, 21, 255}, {-3, 0, 8}};
  call(1);  // place the pen
  for (const auto& c : cases) {
    strip.forgetCalls();
    int16_t level = c.level;
    waterfall.WaterFall(level);
    EXPECT_EQ(level, c.k) << c.level;
    const auto lines = strokes();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].color, Grey(c.grey)) << c.level;
    EXPECT_EQ(lines[1].color, Grey(c.grey)) << c.level;
  }
}

TEST_F(WaterfallTest, AHeldLevelSettlesAt17) {
  const struct {
    int16_t start;
    std::vector<int16_t> written;
  } cases[] = {{20, {18, 17, 17}}, {2, {4, 8, 12, 15, 16, 17, 17}}};
  for (const auto& c : cases) {
    int16_t level = c.start;
    for (int16_t expected : c.written) {
      waterfall.WaterFall(level);
      EXPECT_EQ(level, expected) << "from " << c.start;
    }
  }
}

TEST_F(WaterfallTest, FullStripScrollsFromThe125thStroke) {
  call(1);  // place the pen
  call(124);
  EXPECT_TRUE(strip.callsOf(Kind::ScrollLeft).empty());
  EXPECT_EQ(strokes().back().x2, 248);

  strip.forgetCalls();
  call(1);
  const auto& calls = strip.calls();
  ASSERT_EQ(copy.callsOf(Kind::CopyImageFrom).size(), 1u);
  EXPECT_EQ(copy.callsOf(Kind::CopyImageFrom)[0].source, &strip);
  ASSERT_EQ(strip.callsOf(Kind::ScrollLeft).size(), 1u);
  EXPECT_EQ(strip.callsOf(Kind::ScrollLeft)[0].x1, 2);
  // The scroll comes before the stroke, which now stands still at the right end.
  EXPECT_EQ(calls[1].kind, Kind::ScrollLeft);
  const auto lines = strokes();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].x1, 248);
  EXPECT_EQ(lines[0].x2, 248);
  EXPECT_EQ(lines[0].y2, 45);
  EXPECT_EQ(lines[1].y2, 48);

  call(10);
  EXPECT_EQ(strip.callsOf(Kind::ScrollLeft).size(), 11u);
  EXPECT_EQ(strokes().back().x2, 248);
}

TEST_F(WaterfallTest, RestoreTakesTheCopysImage) {
  waterfall.RestoreFromCopy();
  const auto copies = strip.callsOf(Kind::CopyImageFrom);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0].source, &copy);
  EXPECT_TRUE(copy.calls().empty());
}

}  // namespace
}  // namespace sv
