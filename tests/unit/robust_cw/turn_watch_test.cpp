/*
 * Feeds scripted observations to a TurnWatch and checks the command each one returns. Most tests
 * hand their steps to Expect, which runs them through one watch, so the order matters: earlier
 * steps leave the state that later ones are judged by.
 */
#include "robust_cw/turn_watch.h"

#include <gtest/gtest.h>

#include <vector>

namespace sv::robust {
namespace {

using Action = TurnWatch::Action;

constexpr TurnWatch::Settings kSettings{
    .binHz = 10, .confirmSpectra = 3, .waitFrames = 500, .memoryFrames = 1500};

// The tuned station at 700 Hz, its speed known; a pause is 400 frames of silence.
TurnWatch::Observation At(std::int64_t frame, bool keyDown, std::int64_t silentSince,
                          double awayHz = 0, double awayScore = 0, double tunedScore = 2) {
  // Fields not named here, such as nearKeyed, keep their defaults; a test that needs them sets
  // them on the result.
  return {.frame = frame,
          .listening = true,
          .keyDown = keyDown,
          .silentSince = silentSince,
          .pauseFrames = 400,
          .tunedHz = 700,
          .tunedScore = tunedScore,
          .awayHz = awayHz,
          .awayScore = awayScore};
}

struct Step {
  TurnWatch::Observation seen;
  TurnWatch::Command expected;
};

void Expect(const std::vector<Step>& steps) {
  TurnWatch watch(kSettings);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(watch.observe(steps[i].seen), steps[i].expected) << "step " << i;
  }
}

TEST(TurnWatch, AToneKeyingAtANewPitchAfterAPauseIsATurnFromThePause) {
  // Silence since 1100 is 200 frames long at 1300 and exactly pauseFrames, 400, at 1500, which
  // gives Hold. The third spectrum near 755 Hz meets confirmSpectra; Turn carries the latest pitch
  // and the pause's start.
  Expect({{At(1000, true, 900), {}},
       {At(1300, false, 1100), {}},  // a gap shorter than a pause
       {At(1500, false, 1100), {Action::Hold}},
       {At(1540, false, 1100, 755, 30), {}},
       {At(1580, false, 1100, 756, 40), {}},
       {At(1620, false, 1100, 754, 50), {Action::Turn, 754, 1100}}});
}

TEST(TurnWatch, TheNewToneMustHoldItsPitchAndOutKeyTheOldOnesMemory) {
  // The spectrum at 1620 breaks the run, as 40 is below the tuned 60. Were it only skipped, 900 Hz
  // would reach its third spectrum at 1700, not 1740.
  Expect({{At(1500, false, 1100), {Action::Hold}},
       {At(1540, false, 1100, 755, 30), {}},
       {At(1580, false, 1100, 900, 40), {}},        // another pitch: counts afresh
       {At(1620, false, 1100, 900, 40, 60), {}},   // weaker than the old tone's fading keying
       {At(1660, false, 1100, 900, 40), {}},
       {At(1700, false, 1100, 900, 40), {}},
       {At(1740, false, 1100, 900, 40), {Action::Turn, 900, 1100}}});
}

TEST(TurnWatch, ANeighbourSeenKeyingBesideTheStationIsNoAnswer) {
  // Four spectra follow Hold, one more than confirmSpectra, so too few confirmations cannot
  // explain the missing Turn.
  Expect({{At(1000, true, 900, 850, 20), {}},  // keys beside the station while it keys
       {At(1500, false, 1100), {Action::Hold}},
       {At(1540, false, 1100, 852, 30), {}},
       {At(1580, false, 1100, 851, 30), {}},
       {At(1620, false, 1100, 852, 30), {}},
       {At(1660, false, 1100, 852, 30), {}}});
}

TEST(TurnWatch, KeyingHeardOffTheTuningIsATurnThere) {
  TurnWatch::Observation near = At(1600, true, 1580);
  near.nearKeyed = true;
  near.nearOffsetHz = -22;
  TurnWatch::Observation close = near;
  close.nearOffsetHz = 3;  // the same station, a little off: the tracker's to follow
  // The 3 Hz offset is less than one bin and must not use up the pause: the next step still turns,
  // to 700 - 22 = 678 Hz.
  Expect({{At(1500, false, 1100), {Action::Hold}},
          {close, {}},
          {near, {Action::Turn, 678, 1100}}});
}

TEST(TurnWatch, TheSamePitchKeyingAgainIsAResumeOnceNoNewToneShowed) {
  // Keying alone does not resume at once: 1900 is 400 frames after Hold, 2100 is 600, past
  // waitFrames.
  Expect({{At(1500, false, 1100), {Action::Hold}},
       {At(1600, true, 1580), {}},
       {At(1900, true, 1880), {}},
       {At(2100, false, 2050), {Action::Resume, 0, 1100}},
       {At(2200, true, 2150), {}}});  // listening again: no pause yet
}

TEST(TurnWatch, NoLongerListeningReleasesWhatThePauseHeld) {
  TurnWatch watch(kSettings);
  EXPECT_EQ(watch.observe(At(1500, false, 1100)), TurnWatch::Command{Action::Hold});
  TurnWatch::Observation tuned = At(1540, false, 1100);
  tuned.listening = false;
  EXPECT_EQ(watch.observe(tuned), TurnWatch::Command{Action::Release});
  // Release is given once; the same observation again asks for nothing.
  EXPECT_EQ(watch.observe(tuned), TurnWatch::Command{});
  EXPECT_FALSE(watch.paused());
}

}  // namespace
}  // namespace sv::robust
