// The spectrum table of a generated signal that went through the window's own pipeline: its
// columns, its frequencies and its levels against the trace the window plots.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <sstream>
#include <vector>

#include "app_rig.h"
#include "display/spectrum_csv.h"
#include "display/trace_scaler.h"

namespace sv {
namespace {

constexpr double kRate = 48000;
constexpr double kSize = 4096;
constexpr double kBinHz = kRate / kSize;

struct Table {
  std::string comment;
  std::string header;
  std::vector<std::vector<double>> rows;  // frequency, trace 1 and trace 2 per bin
};

Table Parse(const std::string& csv) {
  Table table;
  std::istringstream in(csv);
  std::getline(in, table.comment);
  std::getline(in, table.header);
  for (std::string line; std::getline(in, line);) {
    std::vector<double> row;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, ',');) {
      double value = NAN;
      const auto end = std::from_chars(cell.data(), cell.data() + cell.size(), value);
      EXPECT_EQ(end.ptr, cell.data() + cell.size()) << "not a number: " << cell;
      row.push_back(value);
    }
    table.rows.push_back(row);
  }
  return table;
}

class SpectrumTable : public ::testing::Test, public AppRig {
 protected:
  // One block of tones (frequency, amplitude of full scale) through the processing loop.
  void playBlock(const std::vector<std::pair<double, double>>& tones) {
    std::vector<int16_t> block(static_cast<size_t>(kSize));
    for (size_t i = 0; i < block.size(); ++i) {
      double v = 0;
      for (const auto& [hz, amplitude] : tones)
        v += amplitude * std::sin(2 * M_PI * hz * i / kRate);
      block[i] = static_cast<int16_t>(std::lround(32767 * v));
    }
    ASSERT_TRUE(wave.deliver(block));
    ASSERT_TRUE(app.ProcessPass());
  }
  Table table() { return Parse(SpectrumCsv(app.spectrum, form, "2026-12-16T11:40:00Z")); }

  // The table's levels against the trace the window plots, by the plot's own scale, at two
  // reference levels: 70 down to -10 dB shows the tones, -10 down to -90 dB the floor between
  // them. Points held at the plot's top or bottom edge show no level. The number compared.
  int expectLevelsAsPlotted(const Table& t, size_t column, const std::array<double, kTraceSlots>& y,
                            double offsetDb) {
    int compared = 0;
    for (int reference : {20, -60}) {
      EXPECT_TRUE(form.scrReflvl.setValue(reference));  // the plot is scaled anew
      for (size_t j = 0; j < t.rows.size(); ++j) {
        if (y[j] <= -50 || y[j] >= 1000) continue;
        const double shown = TraceLevelAtPlotY(y[j], app.levels) + offsetDb;
        EXPECT_NEAR(t.rows[j][column], shown, 0.1) << "row " << j << ", reference " << reference;
        ++compared;
      }
    }
    return compared;
  }

  // Frequency and level of the loudest row within `nearHz`.
  std::pair<double, double> loudestNear(const Table& t, double nearHz, size_t column = 1) {
    std::pair<double, double> best{0, -1e9};
    for (const auto& row : t.rows)
      if (std::abs(row[0] - nearHz) < 50 && row[column] > best.second) best = {row[0], row[column]};
    return best;
  }
};

// 996.09 Hz and 3000 Hz lie on bins 85 and 256; the second tone is 20 dB below the first.
const std::vector<std::pair<double, double>> kTwoTones{{85 * kBinHz, 0.5}, {256 * kBinHz, 0.05}};

TEST_F(SpectrumTable, TwoTonesReadBackAtTheirFrequenciesAndLevelsAsThePlotShowsThem) {
  startUp();
  form.txtFMin.setText("500");
  form.txtFMax.setText("3500");
  playBlock(kTwoTones);
  const Table t = table();

  for (const char* part :
       {"# ", "sample rate 48000 Hz", "FFT size 4096", "Normal", "2026-12-16T11:40:00Z"})
    EXPECT_NE(t.comment.find(part), std::string::npos) << part << " missing in " << t.comment;
  EXPECT_EQ(t.header, "frequency_hz,trace1_db");

  // One row per bin from the first at or above 500 Hz to the last at or below 3500 Hz.
  const int first = static_cast<int>(std::ceil(500 / kBinHz));
  const int last = static_cast<int>(std::floor(3500 / kBinHz));
  ASSERT_EQ(t.rows.size(), static_cast<size_t>(last - first + 1));
  for (size_t j = 0; j < t.rows.size(); ++j) {
    ASSERT_EQ(t.rows[j].size(), 2u) << "row " << j;
    EXPECT_DOUBLE_EQ(t.rows[j][0], (first + static_cast<int>(j)) * kBinHz);
    // The plot places the same bin at the same position of its 0..1000 width.
    EXPECT_NEAR(500 + app.points.Trace1X[j] * 3000 / 1000, t.rows[j][0], 0.01);
  }
  EXPECT_GT(expectLevelsAsPlotted(t, 1, app.points.Trace1Y, 0),
            static_cast<int>(t.rows.size() / 2));

  const auto [loudHz, loudDb] = loudestNear(t, 85 * kBinHz);
  const auto [softHz, softDb] = loudestNear(t, 256 * kBinHz);
  EXPECT_DOUBLE_EQ(loudHz, 85 * kBinHz);
  EXPECT_DOUBLE_EQ(softHz, 3000);
  EXPECT_NEAR(loudDb - softDb, 20, 0.1);
}

TEST_F(SpectrumTable, AStoredTraceBecomesTheThirdColumn) {
  startUp();
  playBlock(kTwoTones);
  const Table stored = table();
  form.cmdStore.click();
  form.cmdDisplaytrace.click();
  playBlock({{1500, 0.25}});
  const Table t = table();

  EXPECT_EQ(t.header, "frequency_hz,trace1_db,trace2_db");
  ASSERT_EQ(t.rows.size(), stored.rows.size());
  for (size_t j = 0; j < t.rows.size(); ++j) {
    ASSERT_EQ(t.rows[j].size(), 3u) << "row " << j;
    EXPECT_EQ(t.rows[j][2], stored.rows[j][1]) << "row " << j;
  }
  EXPECT_GT(expectLevelsAsPlotted(t, 2, app.points.Trace2Y, app.levels.Trace2Offset),
            static_cast<int>(t.rows.size() / 2));
  EXPECT_NEAR(loudestNear(t, 1500).first, 1500, kBinHz);
  EXPECT_DOUBLE_EQ(loudestNear(t, 85 * kBinHz, 2).first, 85 * kBinHz);
}

}  // namespace
}  // namespace sv
