#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "robust_cw/sequence_decoder.h"

namespace sv::robust {
namespace {

constexpr double kUnit = 10;  // frames per dot

// Lengths learnt from a clean signal: every element within a few percent of its length.
ElementLengths CleanLengths() {
  ElementLengths l{kUnit, 3 * kUnit, kUnit, 3 * kUnit, 7 * kUnit};
  l.dotSpread = l.dashSpread = l.elementGapSpread = l.characterGapSpread = 0.15;
  return l;
}

// The margins of the characters read from key runs given as alternating mark and space
// lengths in dots, starting with a space; the word ends after the last.
std::vector<double> Margins(std::initializer_list<double> units) {
  const MorseTrie trie;
  SequenceDecoder decoder(trie);
  const ElementLengths lengths = CleanLengths();
  std::int64_t now = 0;
  bool mark = false;
  for (double u : units) {
    const auto frames = static_cast<std::int64_t>(u * kUnit + 0.5);
    decoder.push({mark, now, now + frames, 50.0}, lengths);
    now += frames;
    mark = !mark;
  }
  decoder.endWord({false, now, now + static_cast<std::int64_t>(8 * kUnit), 50}, lengths);
  std::vector<double> margins;
  for (const DecodedSymbol& s : decoder.decided())
    if (s.symbol != DecodedSymbol::kWordGap) margins.push_back(s.margin);
  return margins;
}

TEST(SequenceDecoderMargin, IsWideForCleanTimingAndNarrowWhereAnElementCouldBeEither) {
  // T E: - / .
  const std::vector<double> clean = Margins({20, 3, 3, 1});
  ASSERT_EQ(clean.size(), 2u);
  for (double m : clean) EXPECT_GE(m, 8.0);
  // The first mark halfway between a dot and a dash (in log length): T or E alike.
  const std::vector<double> unsure = Margins({20, std::sqrt(3.0), 3, 1});
  ASSERT_EQ(unsure.size(), 2u);
  EXPECT_LT(unsure[0], 2.0);  // what is left is how much more common E is than T
  EXPECT_GE(unsure[1], 8.0);
}

TEST(SequenceDecoderMargin, ALongTextKeepsEveryCleanCharacterSure) {
  // "PARIS " four times over: forced decisions mid-word must not lose the margin either.
  std::vector<double> runs{20};
  const char* codes[] = {".--.", ".-", ".-.", "..", "..."};
  for (int word = 0; word < 4; ++word) {
    for (const char* code : codes) {
      for (const char* e = code; *e; ++e) {
        runs.push_back(*e == '-' ? 3 : 1);
        runs.push_back(e[1] ? 1 : 3);
      }
    }
    runs.back() = 7;
  }
  const MorseTrie trie;
  SequenceDecoder decoder(trie);
  const ElementLengths lengths = CleanLengths();
  std::int64_t now = 0;
  bool mark = false;
  int characters = 0;
  for (double u : runs) {
    const auto frames = static_cast<std::int64_t>(u * kUnit + 0.5);
    decoder.push({mark, now, now + frames, 50.0}, lengths);
    now += frames;
    mark = !mark;
    for (const DecodedSymbol& s : decoder.decided()) {
      if (s.symbol == DecodedSymbol::kWordGap) continue;
      ++characters;
      EXPECT_GE(s.margin, 8.0) << trie.text(s.symbol);
    }
    decoder.take();
  }
  EXPECT_GE(characters, 15);
}

}  // namespace
}  // namespace sv::robust
