/*
 * Feeds hand-made points to the plot drawer and compares the canvas calls it makes, in order, with
 * the expected ones. A drawing starts with background, scale and clear, goes on with the 24
 * graticule lines and ends with the trace segments; overwrite mode leaves out everything but the
 * segments. The points are read up to an end mark in the X array, so most tests work by placing,
 * moving or omitting that mark. The last test puts the real scaler in front, which has to run
 * before the drawer.
 */
#include "display/plot_drawer.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "adapters/recording_canvas.h"
#include "display/trace_scaler.h"
#include "drawn_lines.h"

namespace sv {
namespace {

using Kind = CanvasCall::Kind;
constexpr Color kGreenTrace = 1113872;
constexpr Color kOrange = 1081599;

// Owns the drawer and the state it refers to. No scaler or level controls are connected, so a test
// sets points and colours directly.
class PlotDrawerTest : public ::testing::Test {
 protected:
  PlotDrawerTest() {
    level.GridColor = Grey(255);
    level.BackColor = Grey(0);
  }

  // Trace 1 through (0,100) (100,200) (200,300) (300,400), trace 2 200 units lower.
  void fourPoints() {
    for (int j = 0; j < 4; ++j) {
      points.Trace1X[j] = points.Trace2X[j] = 100.0 * j;
      points.Trace1Y[j] = 100.0 * (j + 1);
      points.Trace2Y[j] = 100.0 * (j + 3);
    }
    // The mark ends both traces after four points, which makes three segments each.
    points.Trace1X[4] = points.Trace2X[4] = kEndMark;
  }

  // The trace lines, after the 24 graticule lines.
  std::vector<DrawnLine> traceLines() const {
    std::vector<DrawnLine> lines = LinesOf(canvas);
    // Without this guard the iterator below would pass the end of a shorter list; an empty result
    // makes the comparison fail cleanly instead.
    if (lines.size() < 24) return {};
    return {lines.begin() + 24, lines.end()};
  }

  RecordingCanvas canvas;
  MainForm form;
  LevelState level;
  PlotPoints points;
  SpectrumState spectrum;
  PlotDrawer drawer{canvas, form, level, points, spectrum};
};

TEST_F(PlotDrawerTest, GraticuleClearsScalesAndDrawsGridAndRedLines) {
  level.BackColor = Grey(40);
  level.GridColor = Grey(200);
  form.Thresh.setValue(880);
  form.CrossIt.setValue(250);
  drawer.DrawGraticule();

  const auto& calls = canvas.calls();
  // Three set-up calls and 24 lines.
  ASSERT_EQ(calls.size(), 27u);
  EXPECT_EQ(calls[0].kind, Kind::SetBackColor);
  EXPECT_EQ(calls[0].color, Grey(40));
  EXPECT_EQ(calls[1].kind, Kind::SetScale);
  EXPECT_EQ(calls[2].kind, Kind::Clear);
  EXPECT_EQ(LinesOf(canvas), GraticuleLines(Grey(200), 880, 250));
}

TEST_F(PlotDrawerTest, SmallPlotDoublesTheScale) {
  const struct {
    int small;
    double size;
  } cases[] = {{0, 1200}, {1, 2400}};
  for (const auto& c : cases) {
    form.chkSmall.setValue(c.small);
    // Changes made so far may have been recorded, and exactly one scale call is expected per
    // drawing.
    canvas.forgetCalls();
    drawer.DrawGraticule();
    const auto scales = canvas.callsOf(Kind::SetScale);
    ASSERT_EQ(scales.size(), 1u);
    EXPECT_EQ(scales[0].x1, -100);
    EXPECT_EQ(scales[0].y1, -100);
    EXPECT_EQ(scales[0].x2, c.size);
    EXPECT_EQ(scales[0].y2, c.size);
  }
}

TEST_F(PlotDrawerTest, OverwriteDrawsTracesOnTopOfTheOldPicture) {
  fourPoints();
  form.chkOverWrite.setValue(1);
  drawer.DrawGraticule();
  // In overwrite mode the graticule call does nothing at all, not even the clear, so the old
  // picture survives.
  EXPECT_TRUE(canvas.calls().empty());

  drawer.DrawTraces(kGreenTrace);
  EXPECT_TRUE(canvas.callsOf(Kind::Clear).empty());
  EXPECT_TRUE(canvas.callsOf(Kind::SetBackColor).empty());
  EXPECT_EQ(LinesOf(canvas).size(), 3u);  // only the trace
}

TEST_F(PlotDrawerTest, TraceTwoSegmentComesBeforeTraceOneSegment) {
  fourPoints();
  spectrum.ShowTrace2 = true;
  drawer.DrawTraces(kGreenTrace);
  // The two traces are interleaved segment by segment. Trace 1 comes second in each pair, so it
  // stays visible where they overlap.
  const std::vector<DrawnLine> expected = {
      {0, 300, 100, 400, kOrange},   {0, 100, 100, 200, kGreenTrace},
      {100, 400, 200, 500, kOrange}, {100, 200, 200, 300, kGreenTrace},
      {200, 500, 300, 600, kOrange}, {200, 300, 300, 400, kGreenTrace},
  };
  EXPECT_EQ(traceLines(), expected);
  EXPECT_EQ(canvas.callsOf(Kind::Clear).size(), 1u);
}

TEST_F(PlotDrawerTest, HiddenTraceTwoDrawsNoOrange) {
  fourPoints();
  spectrum.ShowTrace2 = false;
  drawer.DrawTraces(kGreenTrace);
  const auto lines = traceLines();
  EXPECT_EQ(lines.size(), 3u);
  for (const auto& line : lines) EXPECT_EQ(line.color, kGreenTrace);
}

TEST_F(PlotDrawerTest, BlackAndWhiteFollowsTheGridBrightness) {
  const struct {
    int brightness;
    // The traces turn black for a grid brightness up to 127 and white from 128, so they contrast
    // with neither more nor less than that one switch point.
    Color traces;
  } cases[] = {{127, 0}, {128, 16777215}, {0, 0}, {255, 16777215}};
  fourPoints();
  spectrum.ShowTrace2 = true;
  form.chkBW.setValue(1);
  for (const auto& c : cases) {
    form.scrGridBrightness.setValue(c.brightness);
    // Moving the scroll bar does not update the grid colour here, so it is set to match.
    level.GridColor = Grey(c.brightness);
    canvas.forgetCalls();
    drawer.DrawTraces(kGreenTrace);
    const auto lines = LinesOf(canvas);
    ASSERT_EQ(lines.size(), 30u);
    EXPECT_EQ(lines[0].color, Grey(c.brightness)) << "the grid stays grey";
    for (size_t i = 24; i < lines.size(); ++i)
      EXPECT_EQ(lines[i].color, c.traces) << c.brightness << " line " << i;
  }
}

TEST_F(PlotDrawerTest, NoPointBeforeTheEndMarkDrawsOnlyTheGraticule) {
  // Only point 0 is left before the mark, and a segment needs two points.
  points.Trace1X[1] = points.Trace2X[1] = kEndMark;
  spectrum.ShowTrace2 = true;
  drawer.DrawTraces(kGreenTrace);
  EXPECT_EQ(LinesOf(canvas), GraticuleLines(Grey(255), 600, 400));
}

TEST_F(PlotDrawerTest, SegmentWithAnUndrawablePointIsSkipped) {
  fourPoints();
  // Point 2 belongs to the segments 1-2 and 2-3, so both disappear and only 0-1 remains.
  points.Trace1Y[2] = std::numeric_limits<double>::quiet_NaN();
  drawer.DrawTraces(kGreenTrace);
  const std::vector<DrawnLine> expected = {{0, 100, 100, 200, kGreenTrace}};
  EXPECT_EQ(traceLines(), expected);
}

TEST_F(PlotDrawerTest, WithoutAnEndMarkDrawingStopsAtTheLastBin) {
  // Fills every slot with an ordinary coordinate so that no end mark is found. Dividing by 8.193
  // puts slot 8193 at x = 1000, the right edge.
  for (int j = 0; j < kTraceSlots; ++j) points.Trace1X[j] = points.Trace2X[j] = j / 8.193;
  spectrum.ShowTrace2 = true;
  drawer.DrawTraces(kGreenTrace);
  const auto lines = traceLines();
  // Trace 2 has one segment more: it is drawn before trace 1's stop test.
  ASSERT_EQ(lines.size(), 8193u + 8192u);
  EXPECT_EQ(lines.back().color, kOrange);
  EXPECT_DOUBLE_EQ(lines.back().x2, 8193 / 8.193);
  const DrawnLine& lastOfTrace1 = lines[lines.size() - 2];
  EXPECT_EQ(lastOfTrace1.color, kGreenTrace);
  EXPECT_DOUBLE_EQ(lastOfTrace1.x2, 8192 / 8.193);
}

TEST(PlotScaleAndDraw, FullSizeSpectrumEndsItsLastSegmentAtBin8192) {
  SpectrumState spectrum;
  spectrum.FftSize = 16384;
  spectrum.SampleRate = 48000;
  LevelState level;
  level.DbPerDiv = 10;
  MainForm form;
  form.txtFMax.setText("24000");
  PlotPoints points;
  RecordingCanvas canvas;
  TraceScaler scaler(spectrum, level, form, points);
  PlotDrawer drawer(canvas, form, level, points, spectrum);

  scaler.ScaleTraces(8192);
  drawer.DrawTraces(kGreenTrace);

  // Bins 0 to 8192 take 8193 slots, so the mark lands in slot 8193 and 8192 segments are drawn.
  EXPECT_EQ(points.Trace1X[8193], kEndMark);
  const auto lines = LinesOf(canvas);
  ASSERT_EQ(lines.size(), 24u + 8192u);
  // Bin 8192 lies at 8192 * 48000 / 16384 = 24000 Hz, exactly the upper limit, and so on the right
  // edge.
  EXPECT_EQ(lines.back().x2, 1000);
  EXPECT_EQ(lines.back().x1, points.Trace1X[8191]);
}

}  // namespace
}  // namespace sv
