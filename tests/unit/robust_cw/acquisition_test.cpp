/*
 * Checks the acquisition state machine with a table of situations. A case brings a new Acquisition
 * into a state through its `before` step, gives it one more observation, and compares the command
 * returned and the state reached. No audio is involved: the observations are made up by Seen, with
 * scores and sample times chosen to fall on one side of a limit.
 */
#include "robust_cw/acquisition.h"

#include <gtest/gtest.h>

#include <functional>

namespace sv::robust {
namespace {

using State = Acquisition::State;
using Action = Acquisition::Action;
using Command = Acquisition::Command;
using Observation = Acquisition::Observation;

// With 10 Hz bins, 1.5 bins are 15 Hz and two bins 20 Hz, the distances the cases below are built
// around.
constexpr Acquisition::Settings kSettings{
    .binHz = 10, .probationSamples = 1000, .takeOverSpectra = 5};

// The finder's answer: the strongest tone at `hz` with `score`, the tuned one at 700 Hz with
// `tunedScore` (0 Hz while searching).
Observation Seen(double hz, double score, double tunedScore = 0, std::int64_t now = 100) {
  return {.now = now,
          .spectra = 10,
          .bestHz = hz,
          .bestScore = score,
          .tunedHz = tunedScore > 0 ? 700.0 : 0.0,
          .tunedScore = tunedScore,
          .outside = false};
}

// The commands returned on the way are dropped, so `times` must stop short of the observation
// whose command a case wants to check.
void Repeat(Acquisition& a, const Observation& o, int times) {
  for (int i = 0; i < times; ++i) a.observe(o);
}

// The third sighting locks at sample 100, Seen's default time, so this probation of 1000 samples
// is over at 1100.
void OnProbation(Acquisition& a) {
  Repeat(a, Seen(700, 8), 3);
}

// Ends the probation by a call instead of by time, so later observations can keep the default time
// of 100.
void Locked(Acquisition& a) {
  OnProbation(a);
  a.endProbation();
}

TEST(Acquisition, GoesFromStateToStateAsTheTableSays) {
  const struct {
    const char* what;
    std::function<void(Acquisition&)> before;
    Observation seen;
    State state;
    Command command;
  } cases[] = {
      {"searching: too few spectra yet",
       [](Acquisition&) {},
       [] {
         auto o = Seen(700, 8);
         o.spectra = 7;
         return o;
       }(),
       State::Searching,
       {}},
      {"searching: a tone too weak",
       [](Acquisition& a) { Repeat(a, Seen(700, 4), 5); },
       Seen(700, 4),
       State::Searching,
       {}},
      {"searching: the third strong spectrum in a row locks, within 1.5 bins",
       [](Acquisition& a) {
         // 712 lies 12 Hz from 700 and 705 lies 7 Hz from 712, both within 15 Hz. The lock goes to
         // the latest pitch, 705, not to the average of about 705.7.
         a.observe(Seen(700, 8));
         a.observe(Seen(712, 8));
       },
       Seen(705, 8),
       State::OnProbation,
       {Action::Lock, 705}},
      {"searching: a tone elsewhere starts the count again",
       [](Acquisition& a) { Repeat(a, Seen(700, 8), 2); },
       Seen(900, 8),
       State::Searching,
       {}},
      {"searching: a weak spectrum starts the count again",
       [](Acquisition& a) {
         // Without the restart, the observation under test would be the third strong one and would
         // lock.
         Repeat(a, Seen(700, 8), 2);
         a.observe(Seen(700, 1));
       },
       Seen(700, 8),
       State::Searching,
       {}},
      {"probation: over once its time has passed",
       OnProbation,
       Seen(700, 8, 8, 1100),
       State::Locked,
       {Action::EndProbation, 0}},
      {"probation: twice as strong a tone takes over on its third spectrum",
       [](Acquisition& a) {
         // 17 is just over twice 8. These two sightings and the one under test make the three
         // needed.
         OnProbation(a);
         Repeat(a, Seen(900, 17, 8), 2);
       },
       Seen(900, 17, 8),
       State::OnProbation,
       {Action::TakeOver, 900}},
      {"probation: a stronger tone within two bins is the same tone",
       [](Acquisition& a) {
         // 15 Hz off is inside the 20 Hz that count as the same tone, so even six sightings cause
         // no move.
         OnProbation(a);
         Repeat(a, Seen(715, 17, 8), 5);
       },
       Seen(715, 17, 8),
       State::OnProbation,
       {}},
      {"locked: twice as strong is not enough",
       [](Acquisition& a) {
         Locked(a);
         Repeat(a, Seen(900, 17, 8), 10);
       },
       Seen(900, 17, 8),
       State::Locked,
       {}},
      {"locked: three times as strong takes over after its time",
       [](Acquisition& a) {
         // 25 is just over three times 8; four sightings here and the one under test reach
         // takeOverSpectra, 5.
         Locked(a);
         Repeat(a, Seen(900, 25, 8), 4);
       },
       Seen(900, 25, 8),
       State::Locked,
       {Action::TakeOver, 900}},
      {"locked: one weaker spectrum starts the count again",
       [](Acquisition& a) {
         // Five spectra in all, but 9 against 8 is too little, so the count stands at one after
         // the last.
         Locked(a);
         Repeat(a, Seen(900, 25, 8), 3);
         a.observe(Seen(900, 9, 8));
       },
       Seen(900, 25, 8),
       State::Locked,
       {}},
      {"locked: a tone outside the searched range is left at once",
       Locked,
       [] {
         // A score of 6 is below the tuned tone's 8 and is seen once, yet it suffices here:
         // neither the ratio nor the waiting applies outside the range.
         auto o = Seen(900, 6, 8);
         o.outside = true;
         return o;
       }(),
       State::Locked,
       {Action::TakeOver, 900}},
      {"locked: nothing strong enough to go to, even outside",
       Locked,
       [] {
         auto o = Seen(900, 4, 8);
         o.outside = true;
         return o;
       }(),
       State::Locked,
       {}},
      {"tuned by the user: stays, whatever comes",
       [](Acquisition& a) {
         OnProbation(a);
         a.tune();
       },
       [] {
         // Time 5000 is past the probation, the other tone is fifty times as strong and the tuned
         // one is outside the range; none of it may move a tuning made by hand.
         auto o = Seen(900, 50, 1, 5000);
         o.outside = true;
         return o;
       }(),
       State::UserTuned,
       {}},
      {"tuned by the user, then the range changed: locked again",
       [](Acquisition& a) {
         a.tune();
         a.release();
       },
       Seen(700, 8, 8),
       State::Locked,
       {}},
      {"reset: searching from the start",
       [](Acquisition& a) {
         // Had the earlier count survived the reset, the lock would have come before the
         // observation under test, which would then return no command.
         Locked(a);
         a.reset();
         Repeat(a, Seen(700, 8), 2);
       },
       Seen(700, 8),
       State::OnProbation,
       {Action::Lock, 700}},
  };
  for (const auto& c : cases) {
    Acquisition acquisition(kSettings);
    c.before(acquisition);
    // The observation must come before the state is read, since it is what makes the transition.
    EXPECT_EQ(acquisition.observe(c.seen), c.command) << c.what;
    EXPECT_EQ(acquisition.state(), c.state) << c.what;
  }
}

// Outside a probation the call must change nothing; otherwise it could turn a search without any
// tone, or a tuning made by hand, into a lock.
TEST(Acquisition, EndsAProbationOnlyWhenOnIt) {
  Acquisition acquisition(kSettings);
  acquisition.endProbation();
  EXPECT_EQ(acquisition.state(), State::Searching);
  acquisition.tune();
  acquisition.endProbation();
  EXPECT_EQ(acquisition.state(), State::UserTuned);
}

}  // namespace
}  // namespace sv::robust
