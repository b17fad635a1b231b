#include "robust_cw/sequence_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sv::robust {
namespace {

constexpr double kUnit = 10;  // frames per dot

ElementLengths Lengths() {
  return {kUnit, 3 * kUnit, kUnit, 3 * kUnit, 7 * kUnit};
}

// Key runs written as "mark,space,mark,..." lengths in units; a negative length is a run the
// detector is unsure of (little evidence), a positive one a sure run.
class Runs {
 public:
  explicit Runs(SequenceDecoder& decoder) : decoder_(decoder) {}
  void key(std::initializer_list<double> units) {
    for (double u : units) {
      const bool sure = u > 0;
      const auto frames = static_cast<std::int64_t>(std::abs(u) * kUnit + 0.5);
      decoder_.push({mark_, now_, now_ + frames, sure ? 50.0 : 0.5}, Lengths());
      now_ += frames;
      mark_ = !mark_;
    }
  }
  std::string end() {
    decoder_.endWord({false, now_, now_ + static_cast<std::int64_t>(8 * kUnit), 50}, Lengths());
    std::string text;
    MorseTrie trie;
    for (const DecodedSymbol& s : decoder_.decided()) {
      text +=
          s.symbol == DecodedSymbol::kWordGap ? std::string(" ") : std::string(trie.text(s.symbol));
    }
    decoder_.take();
    return text;
  }

 private:
  SequenceDecoder& decoder_;
  bool mark_ = false;
  std::int64_t now_ = 0;
};

TEST(SequenceDecoder, ReadsCleanTimingAsSent) {
  const MorseTrie trie;
  SequenceDecoder decoder(trie);
  Runs runs(decoder);
  // Lead-in, then C Q: -.-. / --.-
  runs.key({20, 3, 1, 1, 1, 3, 1, 1, 3, 3, 1, 3, 1, 1, 1, 3});
  EXPECT_EQ(runs.end(), "CQ ");
}

TEST(SequenceDecoder, ResolvesAnAmbiguousElementByTheCodeTree) {
  // The third dash of a zero (-----) comes out at 1.6 units, nearer a dot than a dash. Read
  // element by element it is "--.--", which is no character; the tree leaves only "0".
  const MorseTrie trie;
  SequenceDecoder decoder(trie);
  Runs runs(decoder);
  runs.key({20, 3, 1, 3, 1, 1.6, 1, 3, 1, 3});
  EXPECT_EQ(runs.end(), "0 ");
}

TEST(SequenceDecoder, ReadsUnsureBlipsAsNoiseAndSureOnesAsElements) {
  const struct {
    const char* what;
    std::vector<double> units;
    const char* text;
  } cases[] = {
      // A blip in the gap between T and E: noise when the detector is unsure of it, a dot of
      // its own (T, dot, dot: D) when it is sure.
      {"unsure blip in a gap", {20, 3, 1.2, -0.3, 1.5, 1}, "TE "},
      {"sure blip in a gap", {20, 3, 1.2, 0.3, 1.5, 1}, "D "},
      // A drop-out halfway through the dash of an A; a sure one leaves three short marks.
      {"unsure drop-out in a dash", {20, 1, 1, 1.4, -0.2, 1.4}, "A "},
      {"sure drop-out in a dash", {20, 1, 1, 1.4, 0.2, 1.4}, "S "},
  };
  for (const auto& c : cases) {
    const MorseTrie trie;
    SequenceDecoder decoder(trie);
    Runs runs(decoder);
    for (double u : c.units) runs.key({u});
    EXPECT_EQ(runs.end(), c.text) << c.what;
  }
}

TEST(SequenceDecoder, WritesNothingWhereTheMarksHoldTooLittleForACharacter) {
  // A word, a pause, marks of a dot's length in it, then another word. Sure marks read as the
  // characters they key. Marks the detector is unsure of hold too little evidence for a
  // character (they are as likely noise that happened to key), and nothing is written for
  // them, whether they stand alone or make up a whole letter; the pause around them still
  // ends the word.
  const struct {
    const char* what;
    std::vector<double> units;
    const char* text;
  } cases[] = {
      {"sure dot in the pause", {20, 3, 10, 1, 10, 1, 1, 3}, "T E A "},
      {"unsure dot in the pause", {20, 3, 10, -1, 10, 1, 1, 3}, "T A "},
      {"unsure letter in the pause", {20, 3, 10, -1, -1, -1, 10, 1, 1, 3}, "T A "},
  };
  for (const auto& c : cases) {
    const MorseTrie trie;
    SequenceDecoder decoder(trie);
    Runs runs(decoder);
    for (double u : c.units) runs.key({u});
    EXPECT_EQ(runs.end(), c.text) << c.what;
  }
}

TEST(SequenceDecoder, ReadsAMarkFarWeakerThanTheSignalAsNoise) {
  // T, a short mark the detector is fairly sure of, E. Against a signal of unknown strength it
  // is a dot (T, dot, dot: D); against the other marks, which hold over ten times its evidence
  // per frame, it is a crash or a noise peak in the gap between T and E.
  const struct {
    double markEvidence;
    const char* text;
  } cases[] = {{0, "D "}, {0.5, "D "}, {8, "TE "}};
  for (const auto& c : cases) {
    const MorseTrie trie;
    SequenceDecoder decoder(trie);
    std::int64_t now = 0;
    bool mark = false;
    for (const auto& [units, evidence] : std::initializer_list<std::pair<double, double>>{
             {20, 50}, {3, 150}, {1.2, 50}, {0.6, 1.5}, {1.5, 50}, {1, 50}}) {
      const auto frames = static_cast<std::int64_t>(units * kUnit);
      decoder.push({mark, now, now + frames, evidence, c.markEvidence}, Lengths());
      now += frames;
      mark = !mark;
    }
    decoder.endWord({false, now, now + static_cast<std::int64_t>(8 * kUnit), 50}, Lengths());
    std::string text;
    for (const DecodedSymbol& s : decoder.decided()) {
      text += s.symbol == DecodedSymbol::kWordGap ? std::string(" ") : trie.text(s.symbol);
    }
    EXPECT_EQ(text, c.text) << c.markEvidence;
  }
}

TEST(SequenceDecoder, ReadsAJitteredGapByHowFarTheGapsSpread) {
  // A and M with the gap between them keyed short, nearer to one unit than to three. Against
  // the wide spread of a weak signal's gaps the rarer J fits as well; against the narrow spread
  // of a strong signal's gaps it stays a gap between characters.
  const struct {
    double gapSpread;
    const char* text;
  } cases[] = {{ElementLengths::kWidestGapSpread, "J "}, {0.15, "AM "}};
  for (const auto& c : cases) {
    const MorseTrie trie;
    SequenceDecoder decoder(trie);
    ElementLengths lengths = Lengths();
    lengths.elementGapSpread = lengths.characterGapSpread = c.gapSpread;
    std::int64_t now = 0;
    bool mark = false;
    for (const double units : {20.0, 1.0, 1.0, 3.0, 1.8, 3.0, 1.0, 3.0}) {
      const auto frames = static_cast<std::int64_t>(units * kUnit);
      decoder.push({mark, now, now + frames, 50}, lengths);
      now += frames;
      mark = !mark;
    }
    decoder.endWord({false, now, now + static_cast<std::int64_t>(8 * kUnit), 50}, lengths);
    std::string text;
    for (const DecodedSymbol& s : decoder.decided()) {
      text += s.symbol == DecodedSymbol::kWordGap ? std::string(" ") : trie.text(s.symbol);
    }
    EXPECT_EQ(text, c.text) << c.gapSpread;
  }
}

TEST(SequenceDecoder, WritesWordGapsAndPlacesCharactersInTime) {
  const MorseTrie trie;
  SequenceDecoder decoder(trie);
  Runs runs(decoder);
  // E, word gap, T.
  runs.key({20, 1, 7, 3});
  const std::string text = runs.end();
  EXPECT_EQ(text, "E T ");
}

}  // namespace
}  // namespace sv::robust
