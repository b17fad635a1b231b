#include "skimmer/heard_calls.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace sv::skimmer {
namespace {

constexpr double kSure = 20, kUnsure = 2;

// Reads a text word by word, every character with the margin `sure`, except the characters of
// the word at `unsureWord` (counted from 0), and gives the calls heard as "CALL:CONTEXT".
std::vector<std::string> Heard(const std::string& text, int unsureWord = -1) {
  HeardCalls calls;
  std::vector<std::string> heard;
  std::istringstream words(text);
  std::string word;
  for (int index = 0; words >> word; ++index) {
    for (char c : word) calls.character(std::string(1, c), index == unsureWord ? kUnsure : kSure);
    if (auto call = calls.endWord())
      heard.push_back(std::string(call->call.text()) + ":" +
                      std::string(ContextName(call->context)));
  }
  return heard;
}

TEST(HeardCalls, ListsACallOnlyWhereAStationSendsItsOwn) {
  struct Case {
    std::string text;
    int unsureWord;
    std::vector<std::string> heard;
  };
  const Case cases[] = {
      {"CQ CQ DE DL1ABC DL1ABC K", -1, {"DL1ABC:CQ", "DL1ABC:twice"}},
      {"K1XYZ DE DL1ABC KN", -1, {"DL1ABC:DE"}},
      {"CQ TEST OK1RR OK1RR", -1, {"OK1RR:TEST", "OK1RR:twice"}},
      {"CQ CQ EA8/DL1ABC EA8/DL1ABC", -1, {"EA8/DL1ABC:twice"}},
      // Once, without context: the caller of a contest exchange, a call in a sentence.
      {"K1XYZ 5NN 15", -1, {}},
      {"QSL VIA DL1ABC", -1, {}},
      // In context, but one character unsure.
      {"CQ DE DL1ABC K", 2, {}},
      // The first of two copies unsure: the second, sure one stands on it.
      {"DL1ABC DL1ABC", 0, {"DL1ABC:twice"}},
      {"DL1ABC DL1ABC", 1, {}},
      // A CQ too long before the DE is another over.
      {"CQ A B C D E F G DE DL1ABC", -1, {"DL1ABC:DE"}},
      {"DE 5NN", -1, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Heard(c.text, c.unsureWord), c.heard) << c.text;
}

TEST(HeardCalls, ForgetsTheWordsBeforeAReset) {
  HeardCalls calls;
  for (std::string_view w : {"DE", "DL1ABC"}) {
    for (char c : w) calls.character(std::string_view(&c, 1), kSure);
    calls.endWord();
  }
  calls.reset();
  for (char c : std::string_view("DL1ABC")) calls.character(std::string_view(&c, 1), kSure);
  EXPECT_FALSE(calls.endWord().has_value());
}

TEST(HeardCalls, AWordTooLongForACallIsNoneAndSpoilsNothingAfterIt) {
  HeardCalls calls;
  for (int i = 0; i < 40; ++i) calls.character("E", kSure);
  EXPECT_FALSE(calls.endWord().has_value());
  for (std::string_view w : {"DE", "DL1ABC"}) {
    for (char c : w) calls.character(std::string_view(&c, 1), kSure);
    if (w == "DE") calls.endWord();
  }
  ASSERT_TRUE(calls.endWord().has_value());
}

}  // namespace
}  // namespace sv::skimmer
