/*
 * Plays marks and character ends to the decoder by hand and checks the speed estimate, the dots
 * and dashes collected in ElementBuf, and the text that reaches the pane and the current word.
 * Mark drives the first two at the end of a tone; CharacterEnd and DecodeBuffer drive the text.
 * Table rows get a fresh rig inside the loop, because a mark changes the estimates by which the
 * next one is judged.
 */
#include "cw/decoder.h"

#include <gtest/gtest.h>

#include <string>

#include "unit/cw/decoder_rig.h"

namespace sv {
namespace {

using test::DecoderRig;

// A running decoder: warmed up, 20 WPM reference (dot 100, dash 300), a speed figure shown.
struct TrackingRig : DecoderRig {
  // The caption must read as a nonzero number, or even a normal 100 ms dot would count as an
  // outlier. A WarmupMark of 256 keeps the first whole character from being greyed and left out of
  // the word.
  TrackingRig() {
    speed.WarmupMark = 256;
    speed.RefDotMs = 100;
    speed.RefDashMs = 300;
    speed.DashMs = 300;
    speed.DotMs = 100;
    form.CWSp.setCaption("12");
  }
};

struct FigureCase {
  int64_t markMs;
  const char* figure;
};

// SyncRequest lets a single mark re-seed without a second outlier. The figure comes from the mark
// itself, 3800 / markMs: 304 gives 12.5 and rounds to 12, 400 gives 9.5 and rounds to 10. The dash
// estimate moves a third of the way, so 160 yields (600 + 160) / 3 = 253.3 ms.
TEST(DecoderSpeed, FigureOfTheReSeedingMarkRoundsHalfToEvenAndCapsAt50) {
  const FigureCase cases[] = {{152, "25"}, {160, "24"}, {304, "12"}, {400, "10"},
                              {60, "50"},  {3800, "1"}, {10000, "0"}};
  for (const FigureCase& c : cases) {
    SCOPED_TRACE(c.markMs);
    TrackingRig rig;
    rig.speed.SyncRequest = true;
    rig.Mark(c.markMs);
    EXPECT_EQ(rig.form.CWSp.caption(), c.figure);
    const double dash = (2 * 300.0 + static_cast<double>(c.markMs)) / 3;
    EXPECT_DOUBLE_EQ(rig.speed.DashMs, dash);
    EXPECT_DOUBLE_EQ(rig.speed.DotMs, dash / 3);
    EXPECT_DOUBLE_EQ(rig.speed.RefDashMs, dash);
    EXPECT_DOUBLE_EQ(rig.speed.RefDotMs, dash / 3);
    EXPECT_FALSE(rig.speed.SyncRequest);
    EXPECT_EQ(rig.speed.OutlierCount, 0);
  }
}

struct WindowCase {
  int64_t markMs;
  bool outlier;
};

// Both limits belong to the window: 0.8 x 100 = 80 and 1.2 x 300 = 360 are accepted, and one
// millisecond beyond either is an outlier.
TEST(DecoderSpeed, WindowRunsFromPoint8DotToOnePoint2Dash) {
  const WindowCase cases[] = {{80, false}, {79, true}, {100, false}, {360, false}, {361, true}};
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(c.markMs);
    TrackingRig rig;
    rig.speed.OutlierCount = 0;
    rig.Mark(c.markMs);
    EXPECT_EQ(rig.speed.OutlierCount, c.outlier ? 1 : 0);
    EXPECT_DOUBLE_EQ(rig.speed.DashMs, 300);  // one outlier alone does not re-seed
    EXPECT_EQ(rig.form.CWSp.caption(), "12");
  }
}

TEST(DecoderSpeed, MarkInsideTheWindowClearsTheOutlierCount) {
  TrackingRig rig;
  rig.speed.OutlierCount = 1;
  rig.Mark(100);
  EXPECT_EQ(rig.speed.OutlierCount, 0);
  EXPECT_DOUBLE_EQ(rig.speed.DashMs, 300);
}

// The first 60 ms mark is below 80 and is just counted. The second re-seeds to (2 x 300 + 60) / 3
// = 220 and clears the count.
TEST(DecoderSpeed, TwoOutliersInARowReSeedAndTheSecondIsClassifiedAgainstTheNewEstimate) {
  TrackingRig rig;
  rig.Mark(60);
  EXPECT_EQ(rig.speed.OutlierCount, 1);
  rig.Mark(60);
  EXPECT_EQ(rig.speed.OutlierCount, 0);
  EXPECT_DOUBLE_EQ(rig.speed.DashMs, 220);
  EXPECT_NEAR(rig.speed.DotMs, 73.333333, 1e-5);
  EXPECT_EQ(rig.form.CWSp.caption(), "50");  // 63.3 capped
  EXPECT_EQ(rig.speed.ElementBuf, "..");     // 60 < 0.7 x 220
}

TEST(DecoderSpeed, ZeroFigureCaptionMakesEveryMarkAnOutlier) {
  for (const char* caption : {"0", "", "fast"}) {
    SCOPED_TRACE(caption);
    TrackingRig rig;
    rig.form.CWSp.setCaption(caption);
    rig.Mark(100);
    EXPECT_EQ(rig.speed.OutlierCount, 1);
    rig.Mark(100);
    EXPECT_EQ(rig.form.CWSp.caption(), "38");  // 3800 / 100
    EXPECT_NEAR(rig.speed.DashMs, 233.333333, 1e-5);
  }
}

// With no estimate yet, the first mark is taken whole as the dash length. The second is averaged
// in, giving 233.3, and is a dot because 100 is below 0.7 x 233.3 = 163.3.
TEST(DecoderSpeed, FirstTwoMarksAfterStartUpSeedAndReSeed) {
  DecoderRig rig;
  rig.Mark(300);
  EXPECT_DOUBLE_EQ(rig.speed.DashMs, 300);
  EXPECT_DOUBLE_EQ(rig.speed.RefDashMs, 300);
  EXPECT_EQ(rig.speed.ElementBuf, "-");
  EXPECT_EQ(rig.form.CWSp.caption(), "0");
  rig.Mark(100);
  EXPECT_NEAR(rig.speed.DashMs, 233.333333, 1e-5);
  EXPECT_EQ(rig.form.CWSp.caption(), "38");
  EXPECT_EQ(rig.speed.ElementBuf, "-.");
}

// The restart has to come before classification: against 2,000,000 the 150 ms mark would be a dot.
TEST(DecoderSpeed, ImplausibleDashEstimateRestartsFromTheMark) {
  TrackingRig rig;
  rig.speed.DashMs = 2'000'000;
  rig.Mark(150);
  EXPECT_DOUBLE_EQ(rig.speed.DashMs, 150);
  EXPECT_EQ(rig.speed.ElementBuf, "-");  // 150 >= 0.7 x 150
}

// The results show the order of steps: the request is cleared and DashMs averaged first, then the
// call ends before the references, the figure and ElementBuf are touched.
TEST(DecoderSpeed, ZeroMarkLengthEndsTheCallAfterTheReSeed) {
  TrackingRig rig;
  rig.speed.SyncRequest = true;
  rig.speed.ElementBuf = ".";
  rig.Mark(0);
  EXPECT_FALSE(rig.speed.SyncRequest);
  EXPECT_DOUBLE_EQ(rig.speed.DashMs, 200);  // (2 x 300 + 0) / 3
  EXPECT_DOUBLE_EQ(rig.speed.RefDashMs, 300);
  EXPECT_EQ(rig.form.CWSp.caption(), "12");
  EXPECT_EQ(rig.speed.ElementBuf, ".");  // the mark is not classified
}

// Two durations are in play. The average uses the 100 ms since EdgeTime, (2 x 300 + 100) / 3 =
// 233.3, and DotMs keeps a third of it. The time since KeyDownTime is -200 ms, which sets DashMs
// to zero and leaves the references as they were.
TEST(DecoderSpeed, NegativeMarkLengthZeroesTheDashEstimate) {
  TrackingRig rig;
  rig.speed.SyncRequest = true;
  rig.key.EdgeTime = rig.Now() - 100;
  rig.key.KeyDownTime = rig.Now() + 200;  // zeroed by a Sync while the tick reading is negative
  rig.key.CharEnd = false;
  rig.decoder.DECode(0);
  EXPECT_EQ(rig.speed.DashMs, 0);
  EXPECT_NEAR(rig.speed.DotMs, 233.333333 / 3, 1e-5);
  EXPECT_DOUBLE_EQ(rig.speed.RefDashMs, 300);
  EXPECT_DOUBLE_EQ(rig.speed.RefDotMs, 100);
  EXPECT_EQ(rig.form.CWSp.caption(), "0");
  EXPECT_EQ(rig.speed.ElementBuf, "-");  // every mark is a dash with DashMs 0
}

TEST(DecoderSpeed, LockedSpeedLeavesEstimatesAndFigureAlone) {
  TrackingRig rig;
  rig.form.Shape1.setVisible(true);
  rig.speed.SyncRequest = true;
  rig.speed.OutlierCount = 1;
  rig.Mark(5000);
  rig.Mark(5000);
  EXPECT_DOUBLE_EQ(rig.speed.DashMs, 300);
  EXPECT_DOUBLE_EQ(rig.speed.RefDashMs, 300);
  EXPECT_EQ(rig.speed.OutlierCount, 1);
  EXPECT_TRUE(rig.speed.SyncRequest);
  EXPECT_EQ(rig.form.CWSp.caption(), "12");
}

// The lock holds the dash at 300, so 1 and 900, both outside the window, cannot shift the limit of
// 0.7 x 300 = 210.
TEST(DecoderClassify, LockedAt300MsDashTheDotEndsBelow210Ms) {
  const std::pair<int64_t, char> cases[] = {{209, '.'}, {210, '-'}, {1, '.'}, {900, '-'}};
  for (const auto& [ms, element] : cases) {
    SCOPED_TRACE(ms);
    TrackingRig rig;
    rig.form.Shape1.setVisible(true);
    rig.Mark(ms);
    EXPECT_EQ(rig.speed.ElementBuf, std::string(1, element));
  }
}

TEST(DecoderClassify, MarkEndAppendsEvenToAFullBuffer) {
  TrackingRig rig;
  rig.speed.ElementBuf = "...";
  rig.Mark(300);
  EXPECT_EQ(rig.speed.ElementBuf, "...-");
  EXPECT_EQ(rig.pane.plainText(), "");
}

struct DecodeCase {
  const char* elements;
  const char* pane;  // grey in brackets
  const char* word;
};

// A buffer that is no code by itself is split in two; the pair is written grey but still enters
// the word. For ...---... the split into S and : wins over V and 7, whose first half is longer.
// The buffer and CharEnd are cleared even when nothing decodes, so a failure cannot spill into the
// next character.
TEST(DecoderCharacters, WholeCharactersAndSplitsOfTwoRunTogether) {
  const DecodeCase cases[] = {
      {".-", "A", "A"},
      {"-.--.", "<KN>", "<KN>"},  // the first of the two entries with this code
      {"-...-", "<BT>", "<BT>"},
      {".-..-.", "\\", "\\"},
      {"-....-", "-", "-"},
      {"-.--"
       "-.--.",
       "[Y(]", "Y("},  // the later entry wins as a half
      {"..."
       "---...",
       "[S:]", "S:"},  // shortest first half that works
      {".-"
       ".-.-.-",
       "[A.]", "A."},
      {"...............", "", ""},  // never splits into two codes of at most 7
      {"-------.-.-.-.-.-.-.-", "", ""},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.elements);
    TrackingRig rig;
    rig.DecodeBuffer(c.elements);
    EXPECT_EQ(rig.pane.markedText(), c.pane);
    EXPECT_EQ(rig.words.CurrentWord, c.word);
    EXPECT_EQ(rig.speed.ElementBuf, "");
    EXPECT_FALSE(rig.key.CharEnd);
    EXPECT_EQ(rig.speed.WarmupMark, 256);
  }
}

// The detector repeats this call during a gap, so a call with nothing to decode must not use up
// the warm-up.
TEST(DecoderCharacters, EmptyBufferAtCharacterEndChangesNothing) {
  DecoderRig rig;
  rig.pane.setText(u"CQ ");
  rig.CharacterEnd();
  EXPECT_TRUE(rig.key.CharEnd);
  EXPECT_EQ(rig.pane.plainText(), "CQ ");
  EXPECT_EQ(rig.speed.WarmupMark, 0);
}

TEST(DecoderCharacters, CharacterEndDoesNotTrackSpeed) {
  TrackingRig rig;
  rig.speed.SyncRequest = true;
  rig.speed.ElementBuf = "-";
  rig.key.EdgeTime = rig.Now();
  rig.clock.advance(5000);
  rig.CharacterEnd();
  EXPECT_TRUE(rig.speed.SyncRequest);
  EXPECT_DOUBLE_EQ(rig.speed.DashMs, 300);
  EXPECT_DOUBLE_EQ(rig.speed.LastIntervalMs, 5000);
}

TEST(DecoderCharacters, FirstWholeCharacterAfterStartUpIsGreyAndKeptOutOfTheWord) {
  DecoderRig rig;
  rig.DecodeBuffer("-.-.");
  rig.DecodeBuffer("--.-");
  EXPECT_EQ(rig.pane.markedText(), "[C]Q");
  EXPECT_EQ(rig.words.CurrentWord, "Q");
}

// The failed buffer writes nothing but counts as the first attempt, so the C after it is neither
// grey nor left out of the word.
TEST(DecoderCharacters, UndecodableFirstAttemptStillEndsTheWarmUp) {
  DecoderRig rig;
  rig.DecodeBuffer("...............");
  rig.DecodeBuffer("-.-.");
  EXPECT_EQ(rig.pane.markedText(), "C");
  EXPECT_EQ(rig.words.CurrentWord, "C");
}

TEST(DecoderCharacters, PairDuringWarmUpGoesIntoTheWord) {
  DecoderRig rig;
  rig.DecodeBuffer(
      "..."
      "---...");
  EXPECT_EQ(rig.pane.markedText(), "[S:]");
  EXPECT_EQ(rig.words.CurrentWord, "S:");
}

// The letters repeat after 26, and a cut of 50 is no multiple of that, so removed text shows as a
// shift.
std::string Filler(size_t n) {
  std::string text;
  for (size_t i = 0; i < n; ++i) text += static_cast<char>('a' + i % 26);
  return text;
}

// The length is measured before the new character is added: 360 grows to 361, while 361 loses
// positions 1 to 50 and ends at 312.
TEST(DecoderCharacters, LongPaneLosesFiftyCharactersAfterItsFirstBeforeAWholeCharacter) {
  for (size_t length : {360, 361, 500}) {
    SCOPED_TRACE(length);
    TrackingRig rig;
    const std::string before = Filler(length);
    rig.pane.setText(PaneString(before));
    rig.DecodeBuffer(".");
    const std::string kept = length > 360 ? before.substr(0, 1) + before.substr(51) : before;
    EXPECT_EQ(rig.pane.plainText(), kept + "E");
  }
}

TEST(DecoderCharacters, PairIsNeverTrimmed) {
  TrackingRig rig;
  const std::string before = Filler(400);
  rig.pane.setText(PaneString(before));
  rig.DecodeBuffer(
      "..."
      "---...");
  EXPECT_EQ(rig.pane.plainText(), before + "S:");
}

TEST(DecoderCharacters, WritesAtTheEndWhereverTheOperatorLeftTheCaret) {
  TrackingRig rig;
  rig.pane.setText(u"CQ DE");
  ASSERT_TRUE(rig.pane.select(1, 2));
  rig.DecodeBuffer("-..-");
  EXPECT_EQ(rig.pane.markedText(), "CQ DEX");
}

// The lock keeps 100 and 300 ms as dot and dash. The repeated CharacterEnd meets an empty buffer
// and must not write the letter twice.
TEST(DecoderCharacters, MarksAndCharacterEndsDecodeAWord) {
  TrackingRig rig;
  rig.form.Shape1.setVisible(true);
  for (const char* letter : {"-.-.", "--.-"}) {
    for (const char* e = letter; *e; ++e) rig.Mark(*e == '.' ? 100 : 300);
    rig.clock.advance(200);
    rig.CharacterEnd();
    rig.CharacterEnd();  // the detector repeats the call through the gap
  }
  EXPECT_EQ(rig.pane.markedText(), "CQ");
  EXPECT_EQ(rig.words.CurrentWord, "CQ");
}

}  // namespace
}  // namespace sv
