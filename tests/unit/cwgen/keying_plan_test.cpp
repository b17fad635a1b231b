/*
 * Checks the key-down intervals that PlanKeying computes from a text and an Options, without
 * rendering any sound. Each test fills in an Options, plans a short text and compares the start
 * and end times in milliseconds with values worked out by hand or with a second plan made without
 * the setting under test. The word PARIS serves as the yardstick because it has 14 marks and spans
 * 50 dots including its word gap. Exact timings are held to 1e-9 ms, while the randomised ones are
 * judged by mean and standard deviation over many repeats with a fixed seed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "cwgen/cw_generator.h"

namespace cwgen {
namespace {

// PARIS in dot units from its first key-down: P .--.  A .-  R .-.  I ..  S ...
constexpr double kParisMarks[][2] = {{0, 1},   {2, 5},   {6, 9},   {10, 11}, {14, 15},
                                     {16, 19}, {22, 23}, {24, 27}, {28, 29}, {32, 33},
                                     {34, 35}, {38, 39}, {40, 41}, {42, 43}};

TEST(PlanKeying, ParisTakesFiftyDotsWithItsWordGap) {
  for (const double wpm : {5.0, 13.0, 20.0, 40.0}) {
    Options options;
    options.wpm = wpm;
    options.leadInMs = 250;
    options.tailMs = 400;
    // PARIS is 50 dots long, so one dot lasts 60000 / (50 * wpm) ms, for example 60 ms at 20 WPM.
    const double dotMs = 1200 / wpm;
    const KeyingPlan plan = PlanKeying("PARIS PARIS", options);
    ASSERT_EQ(plan.events.size(), 28u) << wpm;
    for (std::size_t i = 0; i < plan.events.size(); ++i) {
      // The second word starts 50 dots after the first: 43 dots up to the end of the last mark
      // plus a word gap of 7.
      const double wordStart = 250 + (i < 14 ? 0 : 50 * dotMs);
      EXPECT_NEAR(plan.events[i].startMs, wordStart + kParisMarks[i % 14][0] * dotMs, 1e-9);
      EXPECT_NEAR(plan.events[i].endMs, wordStart + kParisMarks[i % 14][1] * dotMs, 1e-9);
    }
    // The last word has no word gap after it, so the keying takes 50 + 43 = 93 dots. At 20 WPM
    // that is 250 + 5580 + 400 = 6230 ms.
    EXPECT_NEAR(plan.lengthMs, 250 + 93 * dotMs + 400, 1e-9) << wpm;
  }
  Options twenty;
  // Pins the default speed: 50 dots of 60 ms make 3000 ms, which is 20 WPM.
  EXPECT_NEAR(PlanKeying("PARIS PARIS", twenty).events[14].startMs - twenty.leadInMs, 3000, 1e-9);
}

TEST(PlanKeying, FarnsworthStretchesOnlyTheGapsBetweenCharacters) {
  Options options;
  options.wpm = 20;
  options.farnsworthWpm = 10;
  const KeyingPlan slow = PlanKeying("PARIS PARIS", options);
  const KeyingPlan plain = PlanKeying("P", Options{});
  ASSERT_EQ(slow.events.size(), 28u);
  // The characters keep their 20 WPM shape ...
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(slow.events[i].endMs - slow.events[i].startMs,
                plain.events[i].endMs - plain.events[i].startMs, 1e-9);
  }
  // ... while PARIS with its word gap takes the 6 s of 10 WPM.
  EXPECT_NEAR(slow.events[14].startMs - slow.events[0].startMs, 6000, 1e-9);
  // Of the 50 units, 31 lie inside the characters and keep their 60 ms. The four character gaps of
  // 3 and the word gap of 7 make up the other 19 and share the remaining 4140 ms, about 217.9 ms
  // each.
  const double spacingUnitMs = (6000 - 31 * 60.0) / 19;
  EXPECT_NEAR(slow.events[4].startMs - slow.events[3].endMs, 3 * spacingUnitMs, 1e-9);

  options.farnsworthWpm = 20;  // the same speed is plain timing
  const KeyingPlan same = PlanKeying("PARIS PARIS", options);
  EXPECT_NEAR(same.events[14].startMs - same.events[0].startMs, 3000, 1e-9);
}

TEST(PlanKeying, KeysAProsignWithoutGapsBetweenItsLetters) {
  Options options;  // dot = 60 ms
  const KeyingPlan prosign = PlanKeying("<SK>", options);
  const KeyingPlan letters = PlanKeying("SK", options);
  ASSERT_EQ(prosign.events.size(), 6u);
  for (std::size_t i = 1; i < 6; ++i) {
    // Gap 3 is where S meets K; it must be one dot like the rest, whereas the separate letters
    // below leave three dots (180 ms) there.
    EXPECT_NEAR(prosign.events[i].startMs - prosign.events[i - 1].endMs, 60, 1e-9) << i;
  }
  ASSERT_EQ(letters.events.size(), 6u);
  EXPECT_NEAR(letters.events[3].startMs - letters.events[2].endMs, 180, 1e-9);
}

TEST(PlanKeying, JitterSpreadsEachElementByTheGivenFraction) {
  std::string text;
  for (int i = 0; i < 60; ++i) text += "PARIS ";
  Options options;
  const KeyingPlan ideal = PlanKeying(text, options);
  options.jitter = 0.1;
  options.seed = 7;
  const KeyingPlan jittered = PlanKeying(text, options);
  ASSERT_EQ(jittered.events.size(), ideal.events.size());

  // Marks and the spaces before them, each as a ratio to its nominal length.
  double sum = 0, sumSquares = 0;
  int count = 0;
  auto add = [&](double ratio) {
    sum += ratio;
    sumSquares += ratio * ratio;
    ++count;
  };
  for (std::size_t i = 0; i < ideal.events.size(); ++i) {
    const KeyEvent& a = ideal.events[i];
    const KeyEvent& b = jittered.events[i];
    add((b.endMs - b.startMs) / (a.endMs - a.startMs));
    if (i > 0) {
      // Each gap is measured from the jittered plan's own previous mark, so the drift built up by
      // earlier elements doesn't enter the ratio. The 840 marks and 839 gaps keep the mean's
      // standard error near 0.0024, well inside the 0.01 tolerance.
      add((b.startMs - jittered.events[i - 1].endMs) / (a.startMs - ideal.events[i - 1].endMs));
    }
  }
  const double mean = sum / count;
  const double deviation = std::sqrt(sumSquares / count - mean * mean);
  EXPECT_NEAR(mean, 1.0, 0.01);
  EXPECT_NEAR(deviation, 0.1, 0.01);

  // The last end time accumulates the lengths before it, so one exact comparison shows that the
  // same seed repeats the plan.
  EXPECT_EQ(PlanKeying(text, options).events.back().endMs, jittered.events.back().endMs);
  options.seed = 8;
  EXPECT_NE(PlanKeying(text, options).events.back().endMs, jittered.events.back().endMs);
}

TEST(PlanKeying, BugKeysMachineDotsAndHandTimedDashes) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "PARIS ";
  Options options;
  options.wpm = 25;  // 48 ms dots
  options.bugDashRatio = 4.4;
  options.jitter = 0.1;
  options.seed = 3;
  const KeyingPlan plan = PlanKeying(text, options);
  const KeyingPlan ideal = PlanKeying(text, [] {
    Options o;
    o.wpm = 25;
    return o;
  }());
  ASSERT_EQ(plan.events.size(), ideal.events.size());
  double dashSum = 0, dashSquares = 0;
  int dashes = 0;
  for (std::size_t i = 0; i < plan.events.size(); ++i) {
    const double markMs = plan.events[i].endMs - plan.events[i].startMs;
    // Marks are classified by the undisturbed plan, where dots last 48 ms and dashes 144 ms, so
    // jitter can't blur the choice.
    const bool dash = ideal.events[i].endMs - ideal.events[i].startMs > 100;
    if (!dash) {
      EXPECT_NEAR(markMs, 48, 1e-9) << "dot " << i;
    } else {
      dashSum += markMs / 48;
      dashSquares += markMs / 48 * (markMs / 48);
      ++dashes;
    }
    // The gap after a dot inside a character is the machine's too.
    const bool sameCharacter = i > 0 && ideal.events[i].startMs - ideal.events[i - 1].endMs < 50;
    const bool afterDot = i > 0 && ideal.events[i - 1].endMs - ideal.events[i - 1].startMs < 50;
    if (sameCharacter && afterDot) {
      EXPECT_NEAR(plan.events[i].startMs - plan.events[i - 1].endMs, 48, 1e-9) << "gap " << i;
    }
  }
  const double mean = dashSum / dashes;
  // The 160 dashes average 4.4 dots, about 211 ms, and the 10% jitter applies to that length,
  // giving a deviation of 0.44 dots.
  EXPECT_NEAR(mean, 4.4, 0.1);
  EXPECT_NEAR(std::sqrt(dashSquares / dashes - mean * mean), 0.44, 0.08);
}

TEST(PlanKeying, TheAnswerFollowsAfterItsPauseAtItsOwnSpeed) {
  Options options;
  options.wpm = 20;
  options.answerText = "TT";
  options.answerWpm = 30;  // 40 ms dots, 120 ms dashes
  options.answerPauseMs = 1500;
  options.tailMs = 300;
  const KeyingPlan plan = PlanKeying("E", options);
  ASSERT_EQ(plan.events.size(), 1u);
  ASSERT_EQ(plan.answer.size(), 2u);
  EXPECT_NEAR(plan.answer[0].startMs, plan.events[0].endMs + 1500, 1e-9);
  EXPECT_NEAR(plan.answer[0].endMs - plan.answer[0].startMs, 120, 1e-9);
  // Three dots at the answer's 30 WPM; the message's 20 WPM would give 180 ms.
  EXPECT_NEAR(plan.answer[1].startMs - plan.answer[0].endMs, 120, 1e-9);
  EXPECT_NEAR(plan.lengthMs, plan.answer[1].endMs + 300, 1e-9);
}

TEST(PlanKeying, KeepsRoomForTheKeyShapingAtBothEnds) {
  Options options;
  options.leadInMs = 0;
  options.tailMs = 1;
  options.riseMs = 8;
  const KeyingPlan plan = PlanKeying("E", options);
  ASSERT_EQ(plan.events.size(), 1u);
  // Half of the 8 ms rise has to fit before the first mark and after the last, so a lead-in of 0
  // and a tail of 1 both become 4 ms.
  EXPECT_DOUBLE_EQ(plan.events[0].startMs, 4);
  EXPECT_DOUBLE_EQ(plan.lengthMs, 4 + 60 + 4);
}

TEST(PlanKeying, TextWithoutCharactersGivesOnlyTheSilence) {
  const KeyingPlan plan = PlanKeying(" # ", Options{});
  EXPECT_TRUE(plan.events.empty());
  EXPECT_DOUBLE_EQ(plan.lengthMs, 1000);
}

}  // namespace
}  // namespace cwgen
