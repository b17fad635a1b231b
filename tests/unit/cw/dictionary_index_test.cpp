#include "cw/dictionary_index.h"

#include <gtest/gtest.h>

#include <string>

namespace sv {
namespace {

// The index must answer exactly as the plain searches for ",W," and ",W" in the line would.
TEST(DictionaryIndex, AnswersAsThePlainSearchesDo) {
  const std::string lines[] = {
      "",
      ",",
      ",,",
      ",THE,THERE,HE,A,",
      "THE,THERE,HE",  // no comma at either end: first and last entries are open
      ",CQ,,DE,",      // an empty entry
      ",QRZ.COM,73,TU,5NN,<BT>,R,R,",
      ",HI,THERE,HI,THERE,",
      ",ABC,AB,ABD,A,B,",
  };
  const std::string words[] = {"",      "THE",   "TH",     "THER",    "THERE", "HE",       "E",
                               "A",     "CQ",    "DE",     ",",       ",,",    "CQ,",      ",DE",
                               "CQ,DE", "73,TU", "TU,5NN", "QRZ.COM", "R,R",   "HI,THERE", "AB",
                               "ABD",   "ABE",   "B",      "C",       "<BT>",  "5",        "ZZZ"};
  for (const std::string& line : lines) {
    DictionaryIndex index;
    index.Follow(line);
    for (const std::string& word : words) {
      SCOPED_TRACE("line \"" + line + "\" word \"" + word + "\"");
      EXPECT_EQ(index.Contains(word), line.find("," + word + ",") != std::string::npos);
      EXPECT_EQ(index.HasEntryBeginningWith(word), line.find("," + word) != std::string::npos);
    }
  }
}

TEST(DictionaryIndex, FollowsANewLineAndKeepsAnUnchangedOne) {
  DictionaryIndex index;
  index.Follow(",THE,");
  EXPECT_TRUE(index.Contains("THE"));
  index.Follow(",THE,");
  EXPECT_TRUE(index.Contains("THE"));
  index.Follow(",HE,");
  EXPECT_FALSE(index.Contains("THE"));
  EXPECT_TRUE(index.Contains("HE"));
  index.Follow("");
  EXPECT_FALSE(index.HasEntryBeginningWith(""));
}

}  // namespace
}  // namespace sv
