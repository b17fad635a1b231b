// The spectrum table: columns, values read back equal to the traces, the displayed range, the
// trace 2 column, and points as decimal separators under a locale that writes commas.
#include "display/spectrum_csv.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <memory>
#include <sstream>
#include <vector>

#include "unit/comma_locale.h"

namespace sv {
namespace {

// An empty part between two separators is kept, but a separator at the very end adds none, so a
// final newline does not count as another row.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

// Uses from_chars because it ignores the locale and reads a point as the separator. The whole text
// must be consumed; if nothing can be read the result stays NaN, which equals no expected value.
double Number(const std::string& text) {
  double value = NAN;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  EXPECT_EQ(result.ptr, text.data() + text.size()) << text;
  return value;
}

class SpectrumCsvTest : public ::testing::Test {
 protected:
  // Two tones, 1000 Hz at -6 dB and 3000 Hz at -20 dB, over a -100 dB floor; 48000 Hz, 4096.
  void SetUp() override {
    spectrum.SampleRate = 48000;
    spectrum.FftSize = 4096;
    const double binHz = 48000.0 / 4096;
    for (int i = 0; i <= 2048; ++i) {
      const double hz = i * binHz;
      // The tiny slope gives neighbouring floor bins different values with many digits, so an
      // exact comparison notices both a row shifted by one bin and a number written with too few
      // digits.
      spectrum.Trace1[i] = -100 + 94 * std::exp(-std::pow((hz - 1000) / 30, 2)) +
                           80 * std::exp(-std::pow((hz - 3000) / 30, 2)) + i * 1e-7;
      spectrum.Trace2[i] = -90.25 - i * 1e-3;
    }
    form.txtFMin.setText("500");
    form.txtFMax.setText("3500");
  }
  // Row 0 is the comment line, row 1 holds the column names, and the data starts at row 2.
  std::vector<std::vector<std::string>> rows() {
    std::vector<std::vector<std::string>> table;
    for (const std::string& line : Split(SpectrumCsv(spectrum, form, "2026-12-16 11:40:00"), '\n'))
      table.push_back(Split(line, ','));
    return table;
  }

  SpectrumState spectrum;
  MainForm form;
};

TEST_F(SpectrumCsvTest, OneLinePerBinInsideTheRangeWithTheTracesValues) {
  const auto table = rows();
  ASSERT_GE(table.size(), 3u);
  const std::string comment = table[0][0];
  for (const char* part : {"# ", "48000 Hz", "4096", "Normal", "2026-12-16 11:40:00"})
    EXPECT_NE(comment.find(part), std::string::npos) << part << " missing in " << comment;
  EXPECT_EQ(table[1], (std::vector<std::string>{"frequency_hz", "trace1_db"}));

  const double binHz = 48000.0 / 4096;
  // Both limits are rounded inwards. A bin is 11.71875 Hz wide, so 500 / 11.71875 = 42.67 gives
  // bin 43 and 3500 / 11.71875 = 298.67 gives bin 298, which makes 256 rows.
  const int first = static_cast<int>(std::ceil(500 / binHz));
  const int last = static_cast<int>(std::floor(3500 / binHz));
  ASSERT_EQ(table.size() - 2, static_cast<size_t>(last - first + 1));
  double loudest = -1e9, loudestHz = 0;
  for (size_t row = 2; row < table.size(); ++row) {
    const int bin = first + static_cast<int>(row - 2);
    ASSERT_EQ(table[row].size(), 2u);
    // Exact equality is intended: the text has to carry enough digits to give back the same
    // double.
    EXPECT_EQ(Number(table[row][0]), bin * binHz);
    EXPECT_EQ(Number(table[row][1]), spectrum.Trace1[bin]);
    if (spectrum.Trace1[bin] > loudest) loudest = spectrum.Trace1[bin], loudestHz = bin * binHz;
  }
  // The tone falls between bins, at 1000 / 11.71875 = 85.33, so the loudest row may be up to one
  // bin away.
  EXPECT_NEAR(loudestHz, 1000, binHz);
}

TEST_F(SpectrumCsvTest, TraceModeAndStoredTraceTwoAreWritten) {
  form.optMaxhold.setValue(true);
  // The third column depends on this flag; the test above leaves it unset and gets two columns.
  spectrum.Trace2Stored = true;
  const auto table = rows();
  EXPECT_NE(table[0][0].find("Max Hold"), std::string::npos);
  EXPECT_EQ(table[1], (std::vector<std::string>{"frequency_hz", "trace1_db", "trace2_db"}));
  const int first = static_cast<int>(std::ceil(500 / (48000.0 / 4096)));
  ASSERT_EQ(table[2].size(), 3u);
  EXPECT_EQ(Number(table[2][2]), spectrum.Trace2[first]);
}

TEST_F(SpectrumCsvTest, RangeWithoutBinsGivesOnlyTheHeader) {
  struct Case {
    const char* fMin;
    const char* fMax;
  };
  // A reversed range, a range above the 24000 Hz top of the spectrum, and boxes without a number.
  for (const Case& c : {Case{"3000", "1000"}, Case{"30000", "40000"}, Case{"abc", ""}}) {
    form.txtFMin.setText(c.fMin);
    form.txtFMax.setText(c.fMax);
    EXPECT_EQ(rows().size(), 2u);
  }
}

TEST_F(SpectrumCsvTest, PointIsTheDecimalSeparatorUnderACommaLocale) {
  // Stays in scope to the end of the test, so the table is written while the comma locale is in
  // force.
  const CommaLocale comma;
  if (!comma.active()) GTEST_SKIP() << CommaLocale::kSkipReason;
  const auto table = rows();
  // A comma written inside a number would split it into two columns.
  for (size_t row = 2; row < table.size(); ++row) ASSERT_EQ(table[row].size(), 2u) << row;
  EXPECT_NE(table[2][1].find('.'), std::string::npos) << table[2][1];
}

}  // namespace
}  // namespace sv
