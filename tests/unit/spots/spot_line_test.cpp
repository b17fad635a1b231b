/*
 * Pins the text of spot lines character by character, since loggers pick fields out by column. The
 * line tests take the spot made by Example, or a variation of it, and compare the whole line or
 * the column where a field starts. Cluster and aggregator lines are checked apart, then the reply
 * and time helpers. The last tests cover reading numbers and show that neither writing nor reading
 * them follows the user's locale.
 */
#include "spots/spot_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "spots/spot_config.h"
#include "unit/comma_locale.h"

namespace sv {
namespace {

// The time is in minutes after midnight: 14 * 60 + 22 = 862 is written as 1422Z.
Spot Example() {
  return {"DL1ABC", 14025.3, "G4XYZ", 18, 25, SpotMark::Cq, 14 * 60 + 22};
}

// 1-based column of a field as loggers count them.
size_t ColumnOf(const std::string& line, const std::string& field) {
  // A missing field gives column 0, as npos + 1 wraps around, so it cannot match a real column.
  return line.find(field) + 1;
}

TEST(SpotLine, ClusterLinesByHand) {
  struct Case {
    Spot spot;
    const char* expected;
  };
  const Case cases[] = {
      {Example(), "DX de DL1ABC-#:  14025.3  G4XYZ          CW    18 dB  25 WPM  CQ      1422Z"},
      // A shorter frequency still ends in column 24; DE and no mark; negative SNR; a long call.
      {{"DL1ABC", 7012.06, "EA8/DL1ABC/P", -3, 8, SpotMark::De, 5},
       "DX de DL1ABC-#:   7012.1  EA8/DL1ABC/P   CW    -3 dB   8 WPM  DE      0005Z"},
      {{"NOCALL", 3525.0, "K1A", 5, 32, SpotMark::None, 23 * 60 + 59},
       "DX de NOCALL-#:   3525.0  K1A            CW     5 dB  32 WPM          2359Z"},
      // A spotter's field of 9 characters keeps every column.
      {{"VK2/G4X", 14025.3, "G4XYZ", 18, 25, SpotMark::Cq, 862},
       "DX de VK2/G4X-#: 14025.3  G4XYZ          CW    18 dB  25 WPM  CQ      1422Z"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SpotLine(c.spot, SpotDialect::Cluster), c.expected);
  }
}

// The frequency is right-aligned: 1825.0 starts in column 19 and 14025.3 in 18, yet both end in
// 24.
TEST(SpotLine, ColumnsLoggersReadStayPut) {
  for (const double khz : {1825.0, 7025.3, 14025.3, 50090.0}) {
    SCOPED_TRACE(khz);
    Spot spot = Example();
    spot.khz = khz;
    const std::string line = SpotLine(spot, SpotDialect::Cluster);
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", khz);
    EXPECT_EQ(ColumnOf(line, text) + std::strlen(text) - 1, 24u);
    EXPECT_EQ(ColumnOf(line, "G4XYZ"), 27u);
    EXPECT_EQ(ColumnOf(line, "CW "), 42u);
    EXPECT_EQ(ColumnOf(line, "1422Z"), 71u);
    // The time's five characters fill columns 71 to 75, so nothing may follow it.
    EXPECT_EQ(line.size(), 75u);
  }
}

TEST(SpotLine, ALongerSpotterPushesTheLineRight) {
  Spot spot = Example();
  spot.spotter = "VK2/DL1ABC";  // "VK2/DL1ABC-#" is 12 characters, 3 over
  const std::string line = SpotLine(spot, SpotDialect::Cluster);
  EXPECT_EQ(line, "DX de VK2/DL1ABC-#: 14025.3  G4XYZ          CW    18 dB  25 WPM  CQ      1422Z");
  EXPECT_EQ(ColumnOf(line, "G4XYZ"), 30u);
  EXPECT_EQ(ColumnOf(line, "1422Z"), 74u);
}

TEST(SpotLine, AggregatorLinesHaveNoModeColumn) {
  EXPECT_EQ(SpotLine(Example(), SpotDialect::Aggregator),
            "DX de DL1ABC-#:  14025.3  G4XYZ           18 dB  25 WPM  CQ           1422Z");
  // The wider SNR takes up a blank and the missing mark leaves blanks, so the time still starts in
  // column 71.
  Spot weak = Example();
  weak.snrDb = -12;
  weak.mark = SpotMark::None;
  EXPECT_EQ(SpotLine(weak, SpotDialect::Aggregator),
            "DX de DL1ABC-#:  14025.3  G4XYZ          -12 dB  25 WPM               1422Z");
}

TEST(SpotLine, SettReplyAndTimes) {
  EXPECT_EQ(SettReply(14000.04, 14048.06), "SETT: vlNormal 14000.0-14048.1");
  EXPECT_EQ(UtcTimeText(0), "0000Z");
  EXPECT_EQ(UtcTimeText(1439), "2359Z");
  // Minutes wrap after a day: 1501 - 1440 = 61, which is one hour and one minute.
  EXPECT_EQ(UtcTimeText(1440 + 61), "0101Z");
}

}  // namespace
}  // namespace sv

namespace sv {
namespace {

// Qt adopts the user's locale at start; a decimal comma in a spot would break every logger.
TEST(SpotLine, ADecimalPointInALocaleThatWritesAComma) {
  const CommaLocale comma;
  if (!comma.active()) GTEST_SKIP() << CommaLocale::kSkipReason;
  // Offset 17 is column 18, where a frequency of seven characters starts.
  EXPECT_EQ(SpotLine(Example(), SpotDialect::Cluster).substr(17, 7), "14025.3");
  EXPECT_EQ(SettReply(14000.04, 14048.06), "SETT: vlNormal 14000.0-14048.1");
  EXPECT_EQ(PlainNumber("7025.5"), 7025.5);
  EXPECT_EQ(PlainNumber("7025,5"), std::nullopt);
}

TEST(PlainNumber, Table) {
  EXPECT_EQ(PlainNumber(" 600 "), 600);
  EXPECT_EQ(PlainNumber("-3.5"), -3.5);
  EXPECT_EQ(PlainNumber("+7"), 7);
  // strtod would accept 1e3, nan, inf and 0x10, so the parser has to be stricter than that.
  for (const char* bad : {"", " ", ".", "-", "1e3", "nan", "inf", "12x", "1.2.3", "+-1", "0x10"})
    EXPECT_EQ(PlainNumber(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace sv
