/*
 * Checks the table that MakeChar fills: which code sits at which index, which slots stay empty,
 * and how WrittenText turns single-character placeholders into prosigns. Order matters, because
 * two entries share a code and the decoder picks between them by position.
 */
#include "cw/morse_table.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace sv {
namespace {

MorseTable Built() {
  MorseTable table;
  table.MakeChar();
  return table;
}

TEST(MorseTable, FiftyNineEntriesThenTwoEmptySlots) {
  const MorseTable table = Built();
  EXPECT_EQ(table.MorseCode[0], ".-");
  EXPECT_EQ(table.MorseChar[0], "A");
  EXPECT_EQ(table.MorseCode[45], ".-..-.");
  EXPECT_EQ(table.MorseChar[45], "\\");
  EXPECT_EQ(table.MorseCode[58], "-....-");
  EXPECT_EQ(table.MorseChar[58], "-");
  for (int i : {59, 60}) {
    EXPECT_EQ(table.MorseCode[i], "");
    EXPECT_EQ(table.MorseChar[i], "");
  }
}

// Entries 41 and 47 both use -.--. and bring its count to 2. Another clash would leave a character
// that a search by code could miss.
TEST(MorseTable, CodesAreDotsAndDashesOfOneToSevenElementsAndOnlyKnSharesItsCode) {
  const MorseTable table = Built();
  std::map<std::string, int> uses;
  for (int i = 0; i <= 58; ++i) {
    const std::string& code = table.MorseCode[i];
    EXPECT_GE(code.size(), 1u) << i;
    EXPECT_LE(code.size(), 7u) << i;
    EXPECT_EQ(code.find_first_not_of(".-"), std::string::npos) << i;
    EXPECT_EQ(table.MorseChar[i].size(), 1u) << i;
    ++uses[code];
  }
  for (const auto& [code, count] : uses) EXPECT_EQ(count, code == "-.--." ? 2 : 1) << code;
  EXPECT_EQ(table.MorseChar[41], "+");
  EXPECT_EQ(table.MorseChar[47], "(");
}

// MorseChar holds + at 41 but the written text is <KN>; ordinary entries come back unchanged and
// the empty slots give an empty string.
TEST(MorseTable, ProsignPlaceholdersAreWrittenAsProsigns) {
  const MorseTable table = Built();
  const std::pair<int, const char*> cases[] = {
      {36, "<BT>"},  {37, "<AA>"}, {38, "<AS>"}, {39, "<AR>"}, {40, "<SK>"}, {41, "<KN>"},
      {42, "<INT>"}, {43, "<HM>"}, {44, "<VE>"}, {45, "\\"},   {46, "$"},    {47, "("},
      {0, "A"},      {35, "0"},    {54, "?"},    {58, "-"},    {59, ""},     {60, ""}};
  for (const auto& [index, text] : cases) EXPECT_EQ(table.WrittenText(index), text) << index;
}

// Entry 3 is spoiled between the builds, so the tables match again just because MakeChar
// overwrites it.
TEST(MorseTable, SecondBuildRewritesTheSameTable) {
  MorseTable table = Built();
  const MorseTable first = table;
  table.MorseChar[3] = "?";
  table.MakeChar();
  EXPECT_EQ(table.MorseChar, first.MorseChar);
  EXPECT_EQ(table.MorseCode, first.MorseCode);
}

}  // namespace
}  // namespace sv
