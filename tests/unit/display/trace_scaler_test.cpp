#include "display/trace_scaler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace sv {
namespace {

// Remembers what the detector would have seen at each bin.
struct BinLog : BinListener {
  explicit BinLog(const PlotPoints& points) : points(points) {}
  struct Seen {
    int32_t bin;
    double binY;
    float binFreq;
    double point0X;  // Trace1X[0] at the time of the call
  };
  void beginPass() override { ++begins; }
  void bin(int32_t i) override {
    seen.push_back({i, points.BinY, points.BinFreq, points.Trace1X[0]});
  }
  void endPass() override { ++ends; }
  void forget() {
    begins = ends = 0;
    seen.clear();
  }

  const PlotPoints& points;
  int begins = 0;
  int ends = 0;
  std::vector<Seen> seen;
};

constexpr double kUntouched = -7;  // a value ScaleTraces never writes

// 64-point FFT at 6400 Hz: bin i lies at 100 * i Hz, bins 0..32.
class TraceScalerTest : public ::testing::Test {
 protected:
  TraceScalerTest() {
    spectrum.FftSize = 64;
    spectrum.SampleRate = 6400;
    level.RefLevel = 0;
    level.DbPerDiv = 10;
    // Level 50 - i dB: trace 1 of bin i plots at y = 12.5 * i.
    for (int i = 0; i < kTraceSlots; ++i) spectrum.Trace1[i] = 50 - i;
    points.Trace1X.fill(kUntouched);
    points.Trace1Y.fill(kUntouched);
    points.Trace2X.fill(kUntouched);
    points.Trace2Y.fill(kUntouched);
    scaler.setBinListener(&log);
  }

  void setRange(const char* fMin, const char* fMax) {
    form.txtFMin.setText(fMin);
    form.txtFMax.setText(fMax);
  }

  SpectrumState spectrum;
  LevelState level;
  MainForm form;
  PlotPoints points;
  TraceScaler scaler{spectrum, level, form, points};
  BinLog log{points};
};

TEST_F(TraceScalerTest, KeepsTheBinsFromFMinToFMaxAndEndsAtTheFirstBinAbove) {
  setRange("300", "1000");
  scaler.ScaleTraces(32);

  // Bins 3..10 (300..1000 Hz) become points 0..7; bin 10 sits exactly on FMax.
  for (int j = 0; j < 8; ++j) {
    EXPECT_DOUBLE_EQ(points.Trace1X[j], 1000.0 * j / 7) << j;
    EXPECT_DOUBLE_EQ(points.Trace1Y[j], 12.5 * (j + 3)) << j;
    EXPECT_DOUBLE_EQ(points.Trace2X[j], points.Trace1X[j]) << j;
  }
  EXPECT_DOUBLE_EQ(points.Trace1X[7], 1000);
  EXPECT_EQ(points.Trace1X[8], kEndMark);
  EXPECT_EQ(points.Trace2X[8], kEndMark);
  EXPECT_EQ(points.Trace1X[9], kUntouched);
  // The first bin above FMax has its y stored behind the end mark, where it is never drawn.
  EXPECT_DOUBLE_EQ(points.Trace1Y[8], 12.5 * 11);
  EXPECT_EQ(points.Trace1Y[9], kUntouched);
}

TEST_F(TraceScalerTest, TellsTheDetectorAboutEveryBinUpToTheFirstAboveFMax) {
  setRange("300", "1000");
  scaler.ScaleTraces(32);

  EXPECT_EQ(log.begins, 1);
  EXPECT_EQ(log.ends, 1);
  ASSERT_EQ(log.seen.size(), 12u);  // bins 0..2 below the range, 3..10 inside, 11 above
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(log.seen[i].bin, i);
    EXPECT_DOUBLE_EQ(log.seen[i].binY, 12.5 * i);
    EXPECT_EQ(log.seen[i].binFreq, 100.0f * i);
  }
  // Bin 0 is announced before its x is written.
  EXPECT_EQ(log.seen[0].point0X, kUntouched);
  EXPECT_EQ(log.seen[1].point0X, 0);
}

TEST_F(TraceScalerTest, BinFrequencyIsSinglePrecision) {
  spectrum.FftSize = 16384;
  spectrum.SampleRate = 44100;
  setRange("0", "30000");
  scaler.ScaleTraces(8192);
  ASSERT_EQ(log.seen.size(), 8193u);
  EXPECT_EQ(log.seen[7].binFreq, static_cast<float>(7.0 / 16384 * 44100));
  EXPECT_DOUBLE_EQ(points.Trace1X[7], 1000.0 * static_cast<float>(7.0 / 16384 * 44100) / 30000);
}

TEST_F(TraceScalerTest, AnEmptyOrReversedRangeLeavesThePreviousPoints) {
  const struct {
    const char* fMin;
    const char* fMax;
  } cases[] = {{"", ""}, {"1000", "1000"}, {"500", "400"}, {"200", "abc"}};
  for (const auto& c : cases) {
    setRange(c.fMin, c.fMax);
    log.forget();
    scaler.ScaleTraces(32);
    EXPECT_EQ(points.Trace1X[0], kUntouched) << c.fMin << ".." << c.fMax;
    EXPECT_EQ(points.Trace1Y[0], kUntouched);
    EXPECT_EQ(log.begins, 1) << "the peak tracker is reset even then";
    EXPECT_TRUE(log.seen.empty());
    EXPECT_EQ(log.ends, 0);
  }
}

TEST_F(TraceScalerTest, WithoutFftSizeOrSampleRateOnlyTheFirstLevelIsStored) {
  const struct {
    double fftSize;
    int32_t sampleRate;
  } cases[] = {{0, 6400}, {64, 0}};
  for (const auto& c : cases) {
    spectrum.FftSize = c.fftSize;
    spectrum.SampleRate = c.sampleRate;
    spectrum.ShowTrace2 = true;
    points.Trace1Y.fill(kUntouched);
    points.Trace2Y.fill(kUntouched);
    log.forget();
    setRange("0", "3000");
    scaler.ScaleTraces(32);
    EXPECT_DOUBLE_EQ(points.Trace1Y[0], 0);
    EXPECT_DOUBLE_EQ(points.Trace2Y[0], 50.0 / 10 * 125);
    EXPECT_EQ(points.Trace1Y[1], kUntouched);
    EXPECT_EQ(points.Trace1X[0], kUntouched);
    EXPECT_EQ(points.Trace1X[1], kUntouched);
    EXPECT_TRUE(log.seen.empty());
    EXPECT_EQ(log.ends, 0);
  }
}

TEST_F(TraceScalerTest, FMinAboveEveryBinLeavesOnePointAtTheLeftEdge) {
  setRange("5000", "6000");
  scaler.ScaleTraces(32);
  EXPECT_EQ(points.Trace1X[0], 0);
  EXPECT_DOUBLE_EQ(points.Trace1Y[0], 12.5 * 32);  // the level of the last bin
  EXPECT_EQ(points.Trace1X[1], kEndMark);
  EXPECT_EQ(points.Trace1X[2], kUntouched);
  EXPECT_EQ(log.seen.size(), 33u);
  EXPECT_EQ(log.ends, 1);
}

TEST_F(TraceScalerTest, LevelsOutsideThePlotAreHeldAtItsEdges) {
  // RefLevel 0 and 10 dB/div: the top line is 50 dB, the bottom line -30 dB.
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double db;
    double y;
  } cases[] = {
      {54, -50},   {60, -50},   {inf, -50},   {53, -37.5},
      {-30, 1000}, {-31, 1000}, {-140, 1000}, {-inf, 1000},
  };
  setRange("0", "3200");
  for (const auto& c : cases) {
    spectrum.Trace1[0] = c.db;
    scaler.ScaleTraces(0);
    EXPECT_DOUBLE_EQ(points.Trace1Y[0], c.y) << c.db;
    EXPECT_DOUBLE_EQ(points.BinY, c.y) << c.db;
  }
}

TEST_F(TraceScalerTest, TraceTwoUsesItsOwnLevelsShiftedByTheOffset) {
  spectrum.ShowTrace2 = true;
  spectrum.Trace2.fill(20);
  level.RefLevel = -10;
  level.Trace2Offset = 5;  // moves trace 2 down
  setRange("0", "3200");
  scaler.ScaleTraces(32);
  EXPECT_DOUBLE_EQ(points.Trace2Y[0], ((40.0 - 20) + 5) / 10 * 125);
  EXPECT_DOUBLE_EQ(points.Trace2Y[32], points.Trace2Y[0]);

  spectrum.Trace2.fill(1000);  // far above the top line
  scaler.ScaleTraces(32);
  EXPECT_EQ(points.Trace2Y[0], -50);
}

TEST_F(TraceScalerTest, DifferenceOfEqualTracesIsAFlatLineSetByTheReferenceLevel) {
  spectrum.TraceMath = true;
  spectrum.ShowTrace2 = true;
  for (int i = 0; i < kTraceSlots; ++i) spectrum.Trace2[i] = spectrum.Trace1[i];
  setRange("0", "3200");
  const struct {
    float ref;
    double y;
  } cases[] = {{0, 0}, {20, 250}, {-10, -50}};
  for (const auto& c : cases) {
    level.RefLevel = c.ref;
    scaler.ScaleTraces(32);
    for (int j = 0; j <= 32; ++j) EXPECT_DOUBLE_EQ(points.Trace1Y[j], c.y) << c.ref << " " << j;
    // Trace 2 stays the stored trace itself, not a difference.
    EXPECT_DOUBLE_EQ(points.Trace2Y[20], ((50.0 + c.ref) - spectrum.Trace2[20]) / 10 * 125);
  }
}

TEST_F(TraceScalerTest, HiddenTraceTwoStillGetsTheXValuesButKeepsItsY) {
  setRange("0", "3200");
  scaler.ScaleTraces(32);
  for (int j = 0; j <= 33; ++j) EXPECT_EQ(points.Trace2X[j], points.Trace1X[j]) << j;
  EXPECT_EQ(points.Trace2X[33], kEndMark);
  EXPECT_EQ(points.Trace2Y[0], kUntouched);
  EXPECT_EQ(points.Trace2Y[32], kUntouched);
}

TEST_F(TraceScalerTest, ZeroDbPerDivisionKeepsThePassGoingWithFiniteValues) {
  level.DbPerDiv = 0;  // before the window first reads the scroll bar
  spectrum.ShowTrace2 = true;
  setRange("0", "3200");
  scaler.ScaleTraces(32);
  for (int j = 0; j <= 32; ++j) {
    EXPECT_TRUE(std::isfinite(points.Trace1Y[j])) << j;
    EXPECT_TRUE(std::isfinite(points.Trace2Y[j])) << j;
  }
  EXPECT_EQ(points.Trace1X[33], kEndMark);
  EXPECT_EQ(log.ends, 1);
}

TEST_F(TraceScalerTest, BinsBeyondTheArraysAreVisitedWithoutWritingOutsideThem) {
  spectrum.FftSize = 16384;
  spectrum.SampleRate = 48000;
  setRange("0", "1e9");
  scaler.ScaleTraces(9000);
  EXPECT_EQ(log.seen.size(), 9001u);
  EXPECT_EQ(log.ends, 1);
  // The last slot takes bin 8193's point; its end mark and every later bin fall outside.
  EXPECT_DOUBLE_EQ(points.Trace1X[8192], 1000.0 * 24000 / 1e9);
  EXPECT_DOUBLE_EQ(points.Trace1X[8193], 1000.0 * static_cast<float>(8193.0 / 16384 * 48000) / 1e9);
}

TEST_F(TraceScalerTest, TheLevelForAPlotHeightIsDrawnAtThatHeight) {
  // Decode mode's scales, the analyzer's, and y beyond the plot on both sides.
  const struct {
    float refLevel, dbPerDiv;
    double y;
  } cases[] = {{0, 5, 880}, {-10, 5, 906.4}, {0, 10, 0}, {20, 2, 125}, {0, 5, -30}, {0, 5, 990}};
  setRange("0", "3200");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.y);
    level.RefLevel = c.refLevel;
    level.DbPerDiv = c.dbPerDiv;
    spectrum.Trace1[3] = TraceLevelAtPlotY(c.y, level);
    log.forget();
    scaler.ScaleTraces(3);
    ASSERT_EQ(log.seen.size(), 4u);
    EXPECT_NEAR(log.seen[3].binY, c.y, 1e-9);
  }
}

}  // namespace
}  // namespace sv
