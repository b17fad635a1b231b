/*
 * Drives the form's scroll bars, check boxes and text boxes and watches what follows in the level
 * settings, the captions and the recorded drawing. A changed control reaches LevelControls, which
 * updates the shared state and, where a redraw is due, has the scaler recompute the points before
 * the drawer paints them. A bin listener counts the scaling passes, which tells a full redraw from
 * a mere repaint of the empty plot. Each case builds a new display, so counts and recorded calls
 * start from zero.
 */
#include "display/level_controls.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "adapters/recording_canvas.h"
#include "drawn_lines.h"

namespace sv {
namespace {

using Kind = CanvasCall::Kind;
constexpr Color kGreenTrace = 1113872;

// Counts scaling passes and remembers the last bin reported; -1 means that no bin has been seen.
struct PassCounter : BinListener {
  void beginPass() override { ++passes; }
  void bin(int32_t i) override { lastBin = i; }
  void endPass() override {}
  int passes = 0;
  int32_t lastBin = -1;
};

// The display wired as the window wires it: 64-point spectrum at 6400 Hz, bins 0..32 at
// 100 Hz spacing, all at 0 dB, shown from 0 to 3200 Hz.
struct Display {
  Display() {
    spectrum.FftSize = 64;
    spectrum.SampleRate = 6400;
    spectrum.TraceColor = kGreenTrace;
    level.DbPerDiv = 10;
    level.GridColor = Grey(255);
    scaler.setBinListener(&passes);
  }
  // Changing the box already repaints the empty plot, so those calls are forgotten and only the
  // drawing caused by the control under test remains.
  void showRange() {
    form.txtFMax.setText("3200");
    canvas.forgetCalls();
  }
  // True after exactly one full redraw: 33 bins joined by 32 segments follow the 24 graticule
  // lines, and the trace colour comes last. Counts add up, so a second use on the same display
  // needs the passes and the canvas calls reset first.
  bool redrawn() const {
    return passes.passes == 1 && passes.lastBin == 32 && canvas.callsOf(Kind::Clear).size() == 1 &&
           LinesOf(canvas).size() == 24 + 32 && LinesOf(canvas).back().color == kGreenTrace;
  }
  std::vector<std::string> axis() const {
    std::vector<std::string> captions;
    for (const Label& label : form.Label9) captions.push_back(label.caption());
    return captions;
  }

  MainForm form;
  LevelState level;
  DecodeFlags flags;
  SpectrumState spectrum;
  PlotPoints points;
  RecordingCanvas canvas;
  // Members are initialised in declaration order, and these three take references to the ones
  // above them, so the order must stay: state, scaler, drawer, controls.
  TraceScaler scaler{spectrum, level, form, points};
  PlotDrawer drawer{canvas, form, level, points, spectrum};
  LevelControls controls{form, level, flags, spectrum, scaler, drawer};
  PassCounter passes;
};

TEST(LevelControls, ReferenceLevelSetsCaptionAndRedrawsAtTheNewLevel) {
  const struct {
    int value;
    const char* caption;
    // At 10 dB per division of 125 units the heights follow (50 + value) / 10 * 125: -10 gives 500
    // and 20 gives 875. For 60 the result would be 1375, which is held to the plot's edge at 1000.
    double y;  // of a 0 dB bin
  } cases[] = {{-10, "Ref: -10 dB", 500}, {20, "Ref: 20 dB", 875}, {60, "Ref: 60 dB", 1000}};
  for (const auto& c : cases) {
    auto d = std::make_unique<Display>();
    d->showRange();
    d->form.scrReflvl.setValue(c.value);
    EXPECT_EQ(d->level.RefLevel, c.value);
    EXPECT_EQ(d->form.lblReflvl.caption(), c.caption);
    EXPECT_TRUE(d->redrawn()) << c.value;
    EXPECT_DOUBLE_EQ(d->points.Trace1Y[0], c.y) << c.value;
  }
}

TEST(LevelControls, DbPerDivisionRedrawsOnlyWithoutAgc) {
  for (bool agc : {false, true}) {
    auto d = std::make_unique<Display>();
    d->flags.AgcOn = agc;
    // With 30 dB the expected height is 20 / 5 * 125 = 500, well inside the plot, so a value held
    // to an edge could not pass for it.
    d->spectrum.Trace1.fill(30);
    d->showRange();
    d->form.scrdBdiv.setValue(5);
    EXPECT_EQ(d->level.DbPerDiv, 5);
    EXPECT_EQ(d->form.lbldBdiv.caption(), "5 dB/div");
    if (agc) {
      // With AGC on, the setting and caption still change at once, but nothing is scaled or drawn.
      EXPECT_EQ(d->passes.passes, 0);
      EXPECT_TRUE(d->canvas.calls().empty()) << "the plot waits for the next block";
    } else {
      EXPECT_TRUE(d->redrawn());
      EXPECT_DOUBLE_EQ(d->points.Trace1Y[0], 20.0 / 5 * 125);
    }
  }
}

TEST(LevelControls, TraceTwoOffsetSetsCaptionAndRedraws) {
  auto d = std::make_unique<Display>();
  d->spectrum.ShowTrace2 = true;
  d->showRange();
  d->form.scrT2Offset.setValue(-20);
  EXPECT_EQ(d->level.Trace2Offset, -20);
  EXPECT_EQ(d->form.lblT2Offset.caption(), "-20 dB");
  EXPECT_EQ(d->passes.passes, 1);
  // The offset is added to trace 2's 0 dB before scaling: 30 / 10 * 125 = 375.
  EXPECT_DOUBLE_EQ(d->points.Trace2Y[0], (50.0 - 20) / 10 * 125);
}

TEST(LevelControls, FrequencyBoxesRelabelTheAxisAndRepaintTheEmptyPlot) {
  using Axis = std::vector<std::string>;
  // Eleven labels divide the range into ten equal steps. Halves go to the even neighbour: for 0 to
  // 25 the step is 2.5, so 2.5 shows as 2 and 7.5 as 8. Text after the number is ignored, an empty
  // box counts as 0, and a maximum below the minimum gives a falling axis.
  const struct {
    const char* fMin;
    const char* fMax;
    Axis axis;
  } cases[] = {
      {"0",
       "3000",
       {"0", "300", "600", "900", "1200", "1500", "1800", "2100", "2400", "2700", "3000"}},
      {"460", "920", {"460", "506", "552", "598", "644", "690", "736", "782", "828", "874", "920"}},
      {"0", "25", {"0", "2", "5", "8", "10", "12", "15", "18", "20", "22", "25"}},
      {"100", "", {"100", "90", "80", "70", "60", "50", "40", "30", "20", "10", "0"}},
      {"537.5Hz",
       "1075",
       {"538", "591", "645", "699", "752", "806", "860", "914", "968", "1021", "1075"}},
      // Beyond the 16-bit range the labels keep showing the frequencies themselves.
      {"0",
       "100000",
       {"0", "10000", "20000", "30000", "40000", "50000", "60000", "70000", "80000", "90000",
        "100000"}},
      // Absurd entries are held to the 32-bit range.
      {"-1e300",
       "1e300",
       {"-2147483648", "-2147483648", "-2147483648", "-2147483648", "-2147483648", "0",
        "2147483647", "2147483647", "2147483647", "2147483647", "2147483647"}},
  };
  for (const auto& c : cases) {
    auto d = std::make_unique<Display>();
    // The upper limit is set before the calls are forgotten, so the lines compared below come from
    // the change of the lower limit alone.
    d->form.txtFMax.setText(c.fMax);
    d->canvas.forgetCalls();
    d->form.txtFMin.setText(c.fMin);
    EXPECT_EQ(d->axis(), c.axis) << c.fMin << ".." << c.fMax;
    EXPECT_EQ(d->passes.passes, 0) << "no trace is recomputed";
    EXPECT_EQ(LinesOf(d->canvas), GraticuleLines(Grey(255), 600, 400));
  }
}

TEST(LevelControls, EitherBoxAloneRelabels) {
  auto d = std::make_unique<Display>();
  d->form.txtFMax.setText("1000");
  EXPECT_EQ(d->form.Label9[10].caption(), "1000");
  EXPECT_EQ(d->form.Label9[0].caption(), "0");
  d->form.txtFMin.setText("500");
  EXPECT_EQ(d->form.Label9[0].caption(), "500");
  EXPECT_EQ(d->form.Label9[5].caption(), "750");
}

TEST(LevelControls, RightClickOnTheScaleLabelShowsTheAgcButton) {
  auto d = std::make_unique<Display>();
  d->form.lbldBdiv.mouseDown(MouseButton::Left);
  d->form.lbldBdiv.mouseDown(MouseButton::Middle);
  EXPECT_FALSE(d->form.Command11.visible());
  d->form.lbldBdiv.mouseDown(MouseButton::Right);
  EXPECT_TRUE(d->form.Command11.visible());
}

TEST(LevelControls, BrightnessSetsGreysAndRedraws) {
  auto d = std::make_unique<Display>();
  d->showRange();
  d->form.scrBckBrightness.setValue(255);
  // Grey 255 fills the three colour bytes: 255 * 65536 + 255 * 256 + 255 = 16777215.
  EXPECT_EQ(d->level.BackColor, 16777215u);
  EXPECT_TRUE(d->redrawn());

  // Both are reset because redrawn() accepts exactly one pass and one clear.
  d->canvas.forgetCalls();
  d->passes.passes = 0;
  d->form.scrGridBrightness.setValue(0);
  EXPECT_EQ(d->level.GridColor, 0u);
  EXPECT_TRUE(d->redrawn());
  // A white plot with black grid lines.
  EXPECT_EQ(d->canvas.callsOf(Kind::SetBackColor)[0].color, 16777215u);
  EXPECT_EQ(LinesOf(d->canvas)[0].color, 0u);
}

TEST(LevelControls, BlackAndWhiteAndSmallRedraw) {
  auto bw = std::make_unique<Display>();
  bw->showRange();
  bw->form.chkBW.setValue(1);
  EXPECT_EQ(bw->passes.passes, 1);
  EXPECT_EQ(LinesOf(bw->canvas).back().color, 16777215u);

  auto small = std::make_unique<Display>();
  small->showRange();
  small->form.chkSmall.setValue(1);
  EXPECT_TRUE(small->redrawn());
  // The smaller plot comes from a scale twice as wide, 2400 instead of 1200; the lines drawn keep
  // their count and coordinates.
  EXPECT_EQ(small->canvas.callsOf(Kind::SetScale)[0].x2, 2400);
}

TEST(LevelControls, RedrawScalesHalfTheFftSize) {
  auto d = std::make_unique<Display>();
  d->spectrum.FftSize = 16384;
  d->spectrum.SampleRate = 48000;
  d->form.txtFMax.setText("30000");
  d->controls.Redraw();
  // Bins run from 0 to half the transform size, both included: 16384 / 2 = 8192.
  EXPECT_EQ(d->passes.lastBin, 8192);
}

}  // namespace
}  // namespace sv
