#include "robust_cw/timing_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace sv::robust {
namespace {

// Durations of a code string ("." dot, "-" dash, " " gap between characters, "/" between
// words), a unit of `unit` frames, stretched by the factors in turn (hand keying).
std::vector<Duration> Keyed(const std::string& code, double unit,
                            const std::vector<double>& stretch = {1.0}) {
  std::vector<Duration> out;
  std::size_t n = 0;
  auto next = [&] { return stretch[n++ % stretch.size()]; };
  bool afterMark = false;
  for (char c : code) {
    if (c == '.' || c == '-') {
      if (afterMark) out.push_back({false, unit * next()});
      out.push_back({true, (c == '-' ? 3 : 1) * unit * next()});
      afterMark = true;
    } else {
      out.push_back({false, (c == '/' ? 7 : 3) * unit * next()});
      afterMark = false;
    }
  }
  return out;
}

TEST(TimingModel, SeedsTheUnitFromTheFirstCharactersWhateverTheyStartWith) {
  const struct {
    const char* what;
    std::string code;
  } cases[] = {
      {"dash first: CQ", "-.-. --.-"},
      {"dashes only: MO", "-- ---"},
      {"dots only: HS", ".... ..."},
      {"one each: AN AN", ".- -. / .- -."},
  };
  for (const auto& c : cases) {
    for (double unit : {10.0, 24.0, 50.0}) {
      TimingModel model(500);
      ASSERT_TRUE(model.seed(Keyed(c.code, unit))) << c.what;
      EXPECT_NEAR(model.lengths().dot, unit, 0.05 * unit) << c.what << " unit " << unit;
      EXPECT_NEAR(model.lengths().dash, 3 * unit, 0.15 * unit) << c.what << " unit " << unit;
      EXPECT_NEAR(model.wpm(), 600 / unit, 0.05 * 600 / unit) << c.what;
    }
  }
}

TEST(TimingModel, MisfitTellsTheRightSpeedFromTwiceOrHalfIt) {
  // CQ broken up by noise at twice the speed: every dot split in two, every dash in three.
  const std::vector<Duration> sent = Keyed("-.-. --.-", 20);
  std::vector<Duration> broken;
  for (const Duration& d : sent) {
    const int pieces = d.mark ? static_cast<int>(d.frames / 10) : 1;
    for (int i = 0; i < pieces; ++i) {
      if (i > 0) broken.push_back({false, 4});
      broken.push_back({d.mark, d.mark ? 6 : d.frames});
    }
  }
  TimingModel right(500), wrong(500);
  ASSERT_TRUE(right.seed(sent));
  ASSERT_TRUE(wrong.seed(broken));
  EXPECT_LT(right.misfit(sent), 0.01);
  EXPECT_GT(wrong.misfit(broken), 4 * right.misfit(sent) + 0.02);
  // Durations read against a model of another speed fit badly.
  EXPECT_GT(right.misfit(Keyed("-.-. --.-", 40)), 0.15);
}

TEST(TimingModel, TakesBlipsFarShorterThanTheDotsForNoise) {
  // Noise blips of 8 to 20 frames before a 12 WPM signal (dots of 50 frames): they are no dots.
  std::vector<Duration> heard = {{true, 17},  {false, 240}, {true, 9},   {false, 7}, {true, 10},
                                 {false, 60}, {true, 20},   {false, 50}, {true, 8},  {false, 120}};
  const std::vector<Duration> cq = Keyed("-.-.", 50);
  heard.insert(heard.end(), cq.begin(), cq.begin() + 1);  // the first dash alone
  TimingModel model(500);
  EXPECT_FALSE(model.seed(heard)) << "blips and one dash are no timing yet";
  heard.push_back({false, 50});
  heard.insert(heard.end(), cq.begin() + 2, cq.end());
  heard.push_back({false, 150});
  const std::vector<Duration> q = Keyed("--.-", 50);
  heard.insert(heard.end(), q.begin(), q.end());
  // With the first characters heard the blips still weigh in, but the speed is the signal's
  // side of them, never the blips' 60 WPM.
  ASSERT_TRUE(model.seed(heard));
  EXPECT_LT(model.wpm(), 20);
}

TEST(TimingModel, WaitsForFourMarks) {
  TimingModel model(500);
  EXPECT_FALSE(model.seed(Keyed("- .", 20)));
  EXPECT_FALSE(model.ready());
}

TEST(TimingModel, LearnsTheSpeedWithinFivePercentFromHandKeying) {
  // 15 % spread on every element, and a speed that drifts from 20 to 24 WPM (30 to 25 frames).
  TimingModel model(500);
  const std::vector<double> stretch = {1.15, 0.9, 1.0, 0.85, 1.1, 0.95, 1.05};
  ASSERT_TRUE(model.seed(Keyed("-.-. --.- / -.. .", 30, stretch)));
  for (int word = 0; word < 12; ++word) {
    for (const Duration& d : Keyed(".--. .- .-. .. ... /", 25, stretch)) model.learn(d);
  }
  EXPECT_NEAR(model.wpm(), 24, 1.2);
}

TEST(TimingModel, LearnsHowFarTheMarksAndGapsSpread) {
  // Regular keying narrows every spread as far as it is trusted; hand keying that stretches
  // every element by up to a quarter keeps them wider, yet narrower than a weak signal's; a
  // detector that moves every mark and gap by the same few frames spreads the dashes and the
  // gaps between characters, three times longer, a third as far in log length.
  const struct {
    const char* what;
    std::vector<Duration> word;
    double shortLeast, shortMost, longLeast, longMost;  // dots and element gaps; the rest
  } cases[] = {
      {"regular", Keyed(".--. .- .-. .. ... /", 30), 0.15, 0.151, 0.1, 0.101},
      {"hand keyed", Keyed(".--. .- .-. .. ... /", 30, {1.25, 0.8, 1.0, 0.75, 1.2, 0.9, 1.1}),
       0.155, 0.25, 0.155, 0.25},
      {"edges moved by 8 frames",
       [] {
         std::vector<Duration> word = Keyed(".--. .- .-. .. ... /", 30);
         double markMove = 8, gapMove = 8;
         for (Duration& d : word) {
           if (d.frames >= 150) continue;  // the word gap
           double& move = d.mark ? markMove : gapMove;
           d.frames += move;
           move = -move;
         }
         return word;
       }(),
       0.2, 0.3, 0.1, 0.13},
  };
  for (const auto& c : cases) {
    TimingModel model(500);
    ASSERT_TRUE(model.seed(Keyed("-.-. --.- / -.. .", 30)));
    EXPECT_EQ(model.lengths().dashSpread, ElementLengths::kWidestMarkSpread);
    EXPECT_EQ(model.lengths().characterGapSpread, ElementLengths::kWidestGapSpread);
    for (int word = 0; word < 12; ++word) {
      for (const Duration& d : c.word) model.learn(d);
    }
    const ElementLengths& l = model.lengths();
    for (const double spread : {l.dotSpread, l.elementGapSpread}) {
      EXPECT_GE(spread, c.shortLeast) << c.what;
      EXPECT_LE(spread, c.shortMost) << c.what;
    }
    for (const double spread : {l.dashSpread, l.characterGapSpread}) {
      EXPECT_GE(spread, c.longLeast) << c.what;
      EXPECT_LE(spread, c.longMost) << c.what;
    }
  }
}

TEST(TimingModel, StartsAfreshWhenANewStationSendsAtAnotherSpeed) {
  TimingModel model(500);
  ASSERT_TRUE(model.seed(Keyed("-.-. --.- / -.. .", 40)));  // 15 WPM
  bool restarted = false;
  for (const Duration& d : Keyed("-.- ..--- / .- -... -.-. /", 12)) restarted |= model.learn(d);
  EXPECT_TRUE(restarted);
  EXPECT_NEAR(model.wpm(), 50, 2.5);
}

TEST(TimingModel, RelearnsASpeedThatWasWrongFromTheStart) {
  // Started at 24 WPM (25 frames a dot) on a signal at 14 WPM (42 frames): its dots fall in the
  // dash cluster and its dashes just inside it, so nothing is far enough off the model to
  // restart it, and the clusters alone would keep it near the wrong speed.
  TimingModel model(500);
  model.setWpm(24);
  bool restarted = false;
  for (int i = 0; i < 6; ++i) {
    for (const Duration& d : Keyed("-.-. --.- / -.. . / .--. .- .-. .. ... /", 42)) {
      restarted |= model.learn(d);
    }
  }
  EXPECT_TRUE(restarted);
  EXPECT_NEAR(model.lengths().dot, 42, 4);
  EXPECT_NEAR(model.lengths().elementGap, 42, 4);
  EXPECT_NEAR(model.lengths().characterGap, 3 * 42, 12);
}

TEST(TimingModel, FindsTheWordGapAfterASeedThatHeardALongPause) {
  // The first characters hold no word gap but a long pause, which seeds the word gap twenty
  // units long. Ordinary text must bring it back to seven, or no pause would ever end a word:
  // its word gaps, nearer the gap between characters than that, would only stretch the latter.
  std::vector<Duration> first = Keyed("-.-. --.- -.-. --.-", 30);
  first.push_back({false, 20 * 30});
  for (const Duration& d : Keyed("-.. . -.-", 30)) first.push_back(d);
  TimingModel model(500);
  ASSERT_TRUE(model.seed(first));
  for (int i = 0; i < 6; ++i) {
    for (const Duration& d : Keyed("-.-. --.- / -.. . / .--. .- .-. .. ... /", 30)) model.learn(d);
  }
  EXPECT_NEAR(model.lengths().characterGap, 3 * 30, 15);
  EXPECT_NEAR(model.lengths().wordGap, 7 * 30, 40);
}

TEST(TimingModel, KeepsTheFarnsworthGapsApart) {
  // Characters at 25 WPM (24 frames a dot) with gaps of a 12 WPM overall speed.
  std::vector<Duration> keyed;
  for (const Duration& d : Keyed("-.-. --.- / -.-. --.-", 24)) {
    keyed.push_back(d.mark || d.frames < 30 ? d : Duration{false, d.frames * 2.8});
  }
  TimingModel model(500);
  ASSERT_TRUE(model.seed(keyed));
  EXPECT_NEAR(model.lengths().dot, 24, 1.5);
  EXPECT_NEAR(model.lengths().characterGap, 3 * 24 * 2.8, 10);
  EXPECT_NEAR(model.lengths().wordGap, 7 * 24 * 2.8, 30);
}

TEST(TimingModel, LearnsTheSendersOwnGapsBetweenCharactersAndWords) {
  // Characters at 25 WPM (24 frames a dot); the gaps between characters and words stretched
  // as a sender's overall speed sets them. The model starts from ordinary spacing, as after a
  // seed from one character, and hears the text as the reader gives it: gaps past the word
  // end it has taken as words come to it as word ends.
  const struct {
    double stretch;  // Farnsworth: character speed over overall speed, about
  } cases[] = {{1.0}, {2.2}, {4.2}};
  for (const auto& c : cases) {
    TimingModel model(500);
    ASSERT_TRUE(model.seed(Keyed("-.-. --.-", 24)));
    std::vector<Duration> text;
    for (int i = 0; i < 8; ++i) {
      for (const Duration& d : Keyed("-.-. --.- / -.. . / .--. .- .-. .. ... /", 24)) {
        text.push_back(d.mark || d.frames < 30 ? d : Duration{false, d.frames * c.stretch});
      }
    }
    for (const Duration& d : text) {
      const ElementLengths& l = model.lengths();
      const double wordEnd = std::max(l.wordGap, 1.25 * std::sqrt(l.characterGap * l.wordGap));
      if (!d.mark && d.frames >= wordEnd) {
        model.learnWordEnd(d.frames);
      } else {
        model.learn(d);
      }
    }
    const ElementLengths& l = model.lengths();
    EXPECT_NEAR(l.dot, 24, 2) << c.stretch;
    EXPECT_NEAR(l.characterGap, 3 * 24 * c.stretch, 0.15 * 3 * 24 * c.stretch) << c.stretch;
    EXPECT_NEAR(l.wordGap, 7 * 24 * c.stretch, 0.2 * 7 * 24 * c.stretch) << c.stretch;
  }
}

TEST(TimingModel, TakesTheFarnsworthGapsAtOnceAfterASeedFromOneCharacter) {
  // Characters at 25 WPM (24 frames a dot). The model is seeded from the first character
  // alone, as after a pause: it knows no gap between characters. Farnsworth gaps between
  // characters, several times its guess, must not each end a word beyond the first two long
  // gaps, and ordinary text after a pause must still end its words where they end.
  const struct {
    const char* what;
    double stretch;  // of the gaps between characters and words
    double pause;    // units of the key-up after the first character
  } cases[] = {
      {"Farnsworth at half the speed", 2.2, 3 * 2.2},
      {"Farnsworth at a quarter", 4.2, 3 * 4.2},
      {"ordinary spacing after a pause", 1.0, 20},
  };
  for (const auto& c : cases) {
    TimingModel model(500);
    ASSERT_TRUE(model.seed(Keyed("-.-.", 24))) << c.what;
    std::vector<Duration> text{{false, c.pause * 24}};
    for (int i = 0; i < 3; ++i) {
      for (const Duration& d : Keyed("--.-/-.-. --.-/-.. ./-.-.", 24)) {
        text.push_back(d.mark || d.frames < 30 ? d : Duration{false, d.frames * c.stretch});
      }
    }
    // Gaps between characters read as word ends, and word gaps nearer the gap between
    // characters than the word gap, after the pause.
    int wrong = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const Duration& d = text[i];
      const ElementLengths& l = model.lengths();
      const double wordEnd = std::max(l.wordGap, 1.25 * std::sqrt(l.characterGap * l.wordGap));
      const double between = std::sqrt(l.characterGap * l.wordGap);
      if (i > 0 && !d.mark && d.frames >= 30) {
        const bool wordGap = d.frames > 5 * 24 * c.stretch;
        if (wordGap ? d.frames < between : d.frames >= wordEnd) ++wrong;
      }
      if (!d.mark && d.frames >= wordEnd) {
        model.learnWordEnd(d.frames);
      } else {
        model.learn(d);
      }
    }
    EXPECT_LE(wrong, 1) << c.what;
  }
}

TEST(TimingModel, HoldsASetSpeed) {
  TimingModel model(500);
  model.setWpm(20);
  model.hold(true);
  for (const Duration& d : Keyed("-.-. --.- / -.-. --.-", 12)) EXPECT_FALSE(model.learn(d));
  EXPECT_NEAR(model.wpm(), 20, 1e-9);
  model.setWpm(200);  // kept within 5 to 60 WPM
  EXPECT_NEAR(model.wpm(), 60, 1e-9);
}

}  // namespace
}  // namespace sv::robust
