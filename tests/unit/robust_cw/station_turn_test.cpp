// The robust decoder on a QSO turn, and on the first word of a clean signal: the answering
// station's first call and the caller's first word come out whole.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "clip_rig.h"
#include "cwgen/cw_generator.h"

namespace sv::robust {
namespace {

const std::string kCall = "CQ TEST DE SM5QRP SM5QRP K";
const std::string kAnswer = "SM5QRP DE DL1ABC DL1ABC K";

cwgen::Options Turn(double wpm, int rate, double offsetHz, double answerWpm, std::uint32_t seed) {
  cwgen::Options o;
  o.wpm = wpm;
  o.pitchHz = 700;
  o.sampleRate = rate;
  o.levelDbfs = -30;
  o.snrDb = 6;
  o.seed = seed;
  o.leadInMs = 1500;
  o.answerText = kAnswer;
  o.answerPauseMs = 1200;
  o.answerOffsetHz = offsetHz;
  o.answerWpm = answerWpm;
  return o;
}

TEST(StationTurn, TheAnswerAtANewPitchIsReadFromItsFirstCharacter) {
  // Before, the old tuning read the answer until the finder's memory of the old tone faded:
  // "E E <AA>RP DE DL1ABC ..." for a station 55 Hz away; 4 of these 16 turns came out right.
  // Now at most one may lose a character of the first call (at 45 WPM, seed 2: "T ARP").
  int wrong = 0;
  std::string notWhole;
  const struct {
    double wpm;
    int rate;
    double offsetHz;
    double answerWpm;
  } cases[] = {{25, 16000, 55, 25},  {25, 16000, -55, 25}, {40, 11025, -55, 50},
               {32, 8000, 55, 25.6}, {18, 48000, 55, 22.5}, {12, 44100, -55, 15},
               {25, 22050, 150, 20}, {45, 16000, 55, 36}};
  for (const auto& c : cases) {
    for (const std::uint32_t seed : {1u, 2u}) {
      SCOPED_TRACE(std::to_string(c.wpm) + " WPM, answer " + std::to_string(c.offsetHz) +
                   " Hz away at " + std::to_string(c.answerWpm) + " WPM, " +
                   std::to_string(c.rate) + " Hz, seed " + std::to_string(seed));
      const cwgen::Options o = Turn(c.wpm, c.rate, c.offsetHz, c.answerWpm, seed);
      const std::string text = test::DecodeText(test::Clip(kCall, o), c.rate);
      if (text != kCall + " " + kAnswer + " ") {
        ++wrong;
        notWhole += text + "\n";
      }
    }
  }
  EXPECT_LE(wrong, 1) << notWhole;
}

TEST(StationTurn, TheAnswerAFewTensOfHertzOffIsReadFromItsFirstCharacter) {
  // Heard through the old tuning, whose matched sum cancels a tone this far off: before, the
  // answer 20 or 30 Hz away was lost whole at 12 WPM ("" or "S E"), 10 Hz away garbled.
  for (const double offsetHz : {10.0, -20.0, 30.0}) {
    for (const double wpm : {12.0, 25.0, 40.0}) {
      SCOPED_TRACE(std::to_string(offsetHz) + " Hz, " + std::to_string(wpm) + " WPM");
      const cwgen::Options o = Turn(wpm, 16000, offsetHz, 0, 100 + static_cast<int>(wpm));
      EXPECT_EQ(test::DecodeText(test::Clip(kCall, o), 16000), kCall + " " + kAnswer + " ");
    }
  }
}

TEST(StationTurn, TheAnswerAtTheSamePitchAndANewSpeedIsReadAtItsOwnSpeed) {
  // Before, the speed learnt from the caller read the answer: "0MNOPOYT" for an answer at
  // twice the speed, "TTT TT TTTTT TTTT TNP DE ..." at half of it.
  const struct {
    double wpm;
    double answerWpm;
  } cases[] = {{20, 40}, {15, 30}, {25, 50}, {40, 20}, {30, 15}, {24, 12}};
  for (const auto& c : cases) {
    for (const std::uint32_t seed : {13u, 26u}) {
      SCOPED_TRACE(std::to_string(c.wpm) + " -> " + std::to_string(c.answerWpm) + " WPM, seed " +
                   std::to_string(seed));
      cwgen::Options o = Turn(c.wpm, 16000, 0, c.answerWpm, seed);
      o.snrDb = 15;
      EXPECT_EQ(test::DecodeText(test::Clip(kCall, o), 16000), kCall + " " + kAnswer + " ");
    }
  }
}

TEST(StationTurn, AStationThatPausesAndGoesOnAtItsSpeedIsReadAsBefore) {
  // The same station after its pause: no new pitch, no new speed, its text as it was read.
  for (const double wpm : {12.0, 25.0, 40.0}) {
    SCOPED_TRACE(std::to_string(wpm) + " WPM");
    const cwgen::Options o = Turn(wpm, 8000, 0, 0, 3);
    EXPECT_EQ(test::DecodeText(test::Clip(kCall, o), 8000), kCall + " " + kAnswer + " ");
  }
}

TEST(StationTurn, ADecoderKeptToItsRangeNeitherTurnsNorDriftsBeyondIt) {
  // A skimmer's channel searches a few tens of hertz around its station; an answer just beyond
  // that, heard through the channel's edge, is the next channel's station. Before, the keying
  // heard off the tuning turned the decoder to it, or the tracker followed it 60 Hz beyond the
  // range, and the channel's own station was lost.
  for (const double offsetHz : {40.0, -45.0, 50.0}) {
    for (const std::uint32_t seed : {7u, 8u}) {
      SCOPED_TRACE(std::to_string(offsetHz) + " Hz, seed " + std::to_string(seed));
      cwgen::Options o = Turn(25, 16000, offsetHz, 25, seed);
      o.snrDb = 15;
      test::Recorder recorder;
      auto decoder = test::Make(16000, recorder);
      decoder->limitSearch(700, 28, 5);
      test::Decode(*decoder, test::Clip(kCall, o), 16000);
      for (const double hz : recorder.pitches) {
        EXPECT_LE(std::abs(hz - 700), 28 + 5) << "tuned to " << hz << " Hz";
      }
    }
  }
}

TEST(FirstWord, AStrongSignalsFirstDotIsNotLost) {
  // The first reading judged the first mark by levels that had not yet seen the signal, and
  // the text started at the second: "IM5QRP" or "EM5QRP" for "SM5QRP".
  for (const int rate : {8000, 11025, 22050, 48000}) {
    for (const double wpm : {12.0, 18.0, 30.0}) {
      for (const double leadMs : {100.0, 300.0}) {
        SCOPED_TRACE(std::to_string(rate) + " Hz, " + std::to_string(wpm) + " WPM, lead " +
                     std::to_string(leadMs) + " ms");
        cwgen::Options o;
        o.wpm = wpm;
        o.sampleRate = rate;
        o.levelDbfs = -20;
        o.snrDb = 10;
        o.leadInMs = leadMs;
        EXPECT_EQ(test::DecodeText(test::Clip("SM5QRP DE DL1ABC K", o), rate),
                  "SM5QRP DE DL1ABC K ");
      }
    }
  }
}

}  // namespace
}  // namespace sv::robust
