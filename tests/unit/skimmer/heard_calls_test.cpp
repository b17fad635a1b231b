#include "skimmer/heard_calls.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace sv::skimmer {
namespace {

constexpr double kSure = 20, kUnsure = 2, kBarelySure = 3.5;

// Reads a text word by word, every character with the margin kSure, except the characters of
// the word at `unsureWord` (counted from 0), read with `unsure`, and gives the calls heard as
// "CALL:CONTEXT".
std::vector<std::string> Heard(const std::string& text, int unsureWord = -1,
                               double unsure = kUnsure) {
  HeardCalls calls;
  std::vector<std::string> heard;
  std::istringstream words(text);
  std::string word;
  for (int index = 0; words >> word; ++index) {
    for (char c : word) calls.character(std::string(1, c), index == unsureWord ? unsure : kSure);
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
    double unsure = kUnsure;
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
      // In context, one character barely sure: heard once the call is read again.
      {"CQ DE DL1ABC K", 2, {}, kBarelySure},
      {"CQ TEST OK1RR TEST", 2, {}, kBarelySure},
      {"CQ DE DL1ABC DL1ABC K", 2, {"DL1ABC:twice"}, kBarelySure},
      {"CQ DE DL1ABC K CQ DE DL1ABC K", 2, {"DL1ABC:CQ"}, kBarelySure},
      // A call one character from the call the channel reads more often is that call misread,
      // a character changed, added or dropped; calls further apart are two stations.
      {"CQ DE RA9SC RA9SC K CQ DE NA9SC K", -1, {"RA9SC:CQ", "RA9SC:twice"}},
      {"CQ DE UA3AB UA3AB K CQ DE UA3ABE K CQ DE UA3B K", -1, {"UA3AB:CQ", "UA3AB:twice"}},
      {"K1XYZ DE DL1ABC DL1ABC DL1ABC K DE K1XYW", -1,
       {"DL1ABC:DE", "DL1ABC:twice", "DL1ABC:twice", "K1XYW:DE"}},
      {"DL1ABC DE K1XYZ K1XYZ K DE K2XYZ", -1, {"K1XYZ:DE", "K1XYZ:twice"}},
      // Keyed alike but for a letter gap: .- of the A read as E and T, or the reverse.
      {"CQ TEST HA8TKS HA8TKS TEST CQ TEST HET8TKS TEST", -1, {"HA8TKS:TEST", "HA8TKS:twice"}},
      {"CQ DE OK1RR OK1RR K DE OK1LN K", -1, {"OK1RR:CQ", "OK1RR:twice"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Heard(c.text, c.unsureWord, c.unsure), c.heard) << c.text;
}

// A weak signal's short characters lead their rivals by little even when read right: a call
// read alike three times is heard whatever its margins; twice is not enough, nor three
// different readings.
TEST(HeardCalls, HearsACallReadAlikeThreeTimesWhateverItsMargins) {
  const auto heard = [](const std::vector<std::string>& copies) {
    HeardCalls calls;
    std::vector<std::string> out;
    for (const std::string& copy : copies)
      for (const std::string word : {"CQ", "DE", copy.c_str(), "K"}) {
        for (char c : word) calls.character(std::string(1, c), word == copy ? kUnsure : kSure);
        if (auto call = calls.endWord()) out.push_back(std::string(call->call.text()));
      }
    return out;
  };
  EXPECT_EQ(heard({"TM6M", "TM6M", "TM6M"}), std::vector<std::string>{"TM6M"});
  EXPECT_EQ(heard({"TM6M", "TM6M"}), std::vector<std::string>{});
  EXPECT_EQ(heard({"TM6M", "TT6M", "TM6T"}), std::vector<std::string>{});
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
