// The stretch inside a key run that speaks least for it, as the segmenter finds it, and the
// sequence decoder's reading of a run split there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "robust_cw/key_segmenter.h"
#include "robust_cw/sequence_decoder.h"

namespace sv::robust {
namespace {

// Pushes the ratios into a segmenter (a change must last 3 frames, stretches of a 10-frame
// dot) and returns the runs it ends.
std::vector<KeyRun> Segment(const std::vector<double>& llrs) {
  KeySegmenter segmenter(40);
  segmenter.setTimes(3, 1, 10);
  std::vector<KeyRun> runs;
  for (std::size_t i = 0; i < llrs.size(); ++i) {
    if (const auto run = segmenter.push(static_cast<std::int64_t>(i), llrs[i]))
      runs.push_back(*run);
  }
  return runs;
}

// `frames` frames of `llr` each.
void Add(std::vector<double>& llrs, int frames, double llr) {
  llrs.insert(llrs.end(), frames, llr);
}

TEST(KeySegmenter, FindsTheStretchOfAMarkThatSpeaksLeastForIt) {
  // A mark of 50 frames from frame 20, sure (+2 a frame) but for 10 frames of a dip, which
  // alternate between `dip` and `between`: a frame of each is too short to end the mark.
  const struct {
    const char* what;
    int dipAt;  // frames into the mark
    double dip, between;
    std::int64_t start;  // where the stretch found starts
    double against;
  } cases[] = {
      {"a gap too short to end the mark", 10, -1.5, 0.5, 30, 5},
      // Still leaning towards the mark: a gap the noise filled in shows only as a weak stretch.
      {"a filled-in gap", 10, 0.5, 0.5, 30, -5},
      // The last frames of a mark are smeared by the matched sum: a stretch leaves three of
      // them be, and takes what it can of the dip before them.
      {"weak at the very end", 40, -1.5, 0.5, 57, -1.5},
  };
  for (const auto& c : cases) {
    std::vector<double> llrs;
    Add(llrs, 20, -2);
    Add(llrs, c.dipAt, 2);
    for (int i = 0; i < 10; ++i) llrs.push_back(i % 2 ? c.between : c.dip);
    Add(llrs, 40 - c.dipAt, 2);
    Add(llrs, 40, -2);
    const std::vector<KeyRun> runs = Segment(llrs);
    ASSERT_GE(runs.size(), 2u) << c.what;
    const KeyRun& mark = runs[1];
    ASSERT_TRUE(mark.mark) << c.what;
    EXPECT_EQ(mark.start, 20) << c.what;
    EXPECT_EQ(mark.end, 70) << c.what;
    const ContraryStretch& s = mark.contrary;
    EXPECT_EQ(s.start, c.start) << c.what;
    EXPECT_EQ(s.end, c.start + 10) << c.what;
    EXPECT_NEAR(s.against, c.against, 1e-9) << c.what;
    // The parts around the stretch hold the rest of the mark's ratios.
    double total = 0;
    for (std::int64_t f = mark.start; f < mark.end; ++f) total += llrs[f];
    EXPECT_NEAR(s.before - s.against + s.after, total, 1e-9) << c.what;
  }
}

TEST(KeySegmenter, FindsNoStretchInARunTooShortToSplit) {
  // A mark of 15 frames cannot hold a 10-frame stretch with 3 frames of edge on each side.
  std::vector<double> llrs;
  Add(llrs, 20, -2);
  Add(llrs, 15, 2);
  Add(llrs, 40, -2);
  const std::vector<KeyRun> runs = Segment(llrs);
  ASSERT_GE(runs.size(), 2u);
  EXPECT_EQ(runs[1].contrary.start, runs[1].contrary.end);
}

constexpr double kUnit = 10;  // frames per dot

ElementLengths Lengths() {
  return {kUnit, 3 * kUnit, kUnit, 3 * kUnit, 7 * kUnit};
}

TEST(SequenceDecoder, SplitsARunWhereItsStretchSpeaksAgainstIt) {
  // One word after a long gap: the runs as the segmenter cut them, one of them holding a
  // stretch that speaks for the other key state (or, with strong evidence, plainly does not).
  // An A whose gap the noise filled in keys one mark of five units; an S whose middle dot was
  // too weak for the segmenter one gap of three. Where the level is known, a stretch that holds
  // more than half of what a mark holds at it is part of the mark, however the rest leans.
  const struct {
    const char* what;
    bool mark;            // the run with the stretch is a mark
    double against;       // the stretch's evidence against it
    double markEvidence;  // what a mark holds a frame at the present level; 0: unknown
    const char* text;
  } cases[] = {
      {"a filled-in gap, weakly a mark", true, -2, 0, "A "},
      {"a filled-in gap, plainly a mark", true, -25, 0, "T "},
      {"a filled-in gap, weak for the level", true, -4, 1, "A "},
      {"a dent in a mark, most of a mark for the level", true, -4, 0.5, "T "},
      {"a missed dot, weakly a gap", false, -1, 0, "S "},
      {"a missed dot, plainly a gap", false, -25, 0, "EE "},
  };
  for (const auto& c : cases) {
    const MorseTrie trie;
    SequenceDecoder decoder(trie);
    std::int64_t now = 0;
    const auto push = [&](bool mark, double units, ContraryStretch stretch = {}) {
      const auto frames = static_cast<std::int64_t>(units * kUnit);
      KeyRun run{mark, now, now + frames, 5 * units, c.markEvidence};
      run.contrary = stretch;
      decoder.push(run, Lengths());
      now += frames;
    };
    push(false, 20);
    if (c.mark) {
      push(true, 5, {now + 10, now + 20, c.against, 5, 15});
    } else {
      push(true, 1);
      push(false, 3, {now + 10, now + 20, c.against, 5, 5});
      push(true, 1);
    }
    decoder.endWord({false, now, now + static_cast<std::int64_t>(8 * kUnit), 40}, Lengths());
    std::string text;
    for (const DecodedSymbol& s : decoder.decided()) {
      text += s.symbol == DecodedSymbol::kWordGap ? std::string(" ") : trie.text(s.symbol);
    }
    EXPECT_EQ(text, c.text) << c.what;
  }
}

}  // namespace
}  // namespace sv::robust
