#include "robust_cw/robust_cw_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "clip_rig.h"
#include "cwgen/cw_generator.h"

namespace sv::robust {
namespace {

using test::Clip;
using test::Decode;
using test::DecodeText;
using test::Recorder;

// Common starting point for the clips: the level is fixed at -30 dBFS and the caller chooses the
// rest. Tests change single fields afterwards, so a change to a default here shifts the conditions
// of many tests at once.
cwgen::Options Noisy(double snrDb, double wpm, double pitchHz, int rate, std::uint32_t seed = 1) {
  cwgen::Options o;
  o.wpm = wpm;
  o.pitchHz = pitchHz;
  o.sampleRate = rate;
  o.levelDbfs = -30;
  o.snrDb = snrDb;
  o.seed = seed;
  return o;
}

// Has 19 characters in six words and no prosign. The tests expect it back with one space added,
// which Recorder writes for the word gap after K.
const std::string kText = "CQ CQ DE DL1ABC DL1ABC K";

// The characters of a text, word gaps left out; a prosign such as "<AS>" is one character.
std::vector<std::string> Characters(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ') continue;
    // A '<' with no '>' after it gives npos and is then taken as a character of its own.
    const std::size_t close = text[i] == '<' ? text.find('>', i) : std::string::npos;
    const std::size_t length = close == std::string::npos ? 1 : close - i + 1;
    out.push_back(text.substr(i, length));
    // The loop's own increment takes the last step. In "<BT> 73" the '>' is at 3, the length is 4
    // and i goes from 0 to 3, so the next turn sees the space at 4.
    i += length - 1;
  }
  return out;
}

// Characters inserted, dropped or changed to turn `got` into `want`.
std::size_t CharacterErrors(const std::string& wantText, const std::string& gotText) {
  const std::vector<std::string> want = Characters(wantText), got = Characters(gotText);
  // Edit distance kept in a single row: after i turns, row[j] is the cost between the first i
  // wanted characters and the first j received ones. With nothing received the row has one entry,
  // which ends as the number of wanted characters.
  std::vector<std::size_t> row(got.size() + 1);
  for (std::size_t j = 0; j <= got.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= want.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= got.size(); ++j) {
      const std::size_t up = row[j];
      // The three choices are a dropped character, an inserted one, and a match or change. For
      // want "AB" and got "B" the row starts as 0 1, becomes 1 1 after A and 2 1 after B, so the
      // result is 1: the missing A.
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (want[i - 1] != got[j - 1])});
      // Keeps the value from before the overwrite, which the next column needs as its upper left
      // neighbour.
      diagonal = up;
    }
  }
  return row[got.size()];
}

TEST(RobustCwDecoder, FindsThePitchWithinAFewHertz) {
  const struct {
    double pitchHz;
    int rate;
  } cases[] = {{400, 8000}, {613, 11025}, {777, 22050}, {1000, 44100}, {850, 48000}};
  for (const auto& c : cases) {
    Recorder recorder;
    const auto decoder = test::Make(c.rate, recorder);
    Decode(*decoder, Clip(kText, Noisy(3, 25, c.pitchHz, c.rate)), c.rate);
    ASSERT_FALSE(recorder.pitches.empty()) << c.pitchHz;
    EXPECT_NEAR(recorder.pitches.back(), c.pitchHz, 3) << c.rate;
    EXPECT_NEAR(decoder->tunedHz(), c.pitchHz, 3) << c.rate;
  }
}

TEST(RobustCwDecoder, HoldsTheTuningOfASlowWeakSignal) {
  // A slow dot fills a long matched sum, which a few hertz of mistuning already weakens: the
  // tuning must not wander with the noise over a minute of weak keying.
  std::string text;
  for (int i = 0; i < 4; ++i) text += kText + " ";
  for (const std::uint32_t seed : {1u, 2u}) {
    Recorder recorder;
    const auto decoder = test::Make(16000, recorder);
    Decode(*decoder, Clip(text, Noisy(-3, 12, 900, 16000, seed)), 16000);
    ASSERT_FALSE(recorder.pitches.empty()) << seed;
    const auto [low, high] = std::minmax_element(recorder.pitches.begin(), recorder.pitches.end());
    EXPECT_GT(*low, 898) << seed;
    EXPECT_LT(*high, 902) << seed;
  }
}

TEST(RobustCwDecoder, FollowsTheDriftOfAWeakSignal) {
  // Too weak for the phase steps to steer the tuning for long, strong enough for the carrier's
  // phase to be held: the steps must bring the tone within the phase-locked loop's reach, and
  // the loop must then hold it, at half a hertz a second or a whole one. At a whole one the
  // first half minute is lost before the tone is within reach; only the tuning is checked.
  std::string text;
  for (int i = 0; i < 5; ++i) text += "UR RST 559 NAME HANS QTH MUNICH HW? " + kText + " ";
  for (const double hzPerMinute : {30.0, 60.0}) {
    for (const std::uint32_t seed : {1u, 2u}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(hzPerMinute)) + " Hz a minute, seed " +
                   std::to_string(seed));
      cwgen::Options options = Noisy(-3, 32, 700, 12000, seed);
      options.driftHzPerMinute = hzPerMinute;
      Recorder recorder;
      const auto decoder = test::Make(options.sampleRate, recorder);
      const std::vector<float> samples = Clip(text, options);
      Decode(*decoder, samples, options.sampleRate);
      ASSERT_FALSE(recorder.pitches.empty());
      const double seconds = static_cast<double>(samples.size()) / options.sampleRate;
      EXPECT_NEAR(recorder.pitches.back(), 700 + hzPerMinute * seconds / 60, 2);
      if (hzPerMinute > 30) continue;
      EXPECT_LE(CharacterErrors(text, recorder.text), Characters(text).size() / 3) << recorder.text;
    }
  }
}

TEST(RobustCwDecoder, EstimatesTheSpeedWithinFivePercent) {
  for (const double wpm : {12.0, 25.0, 45.0}) {
    Recorder recorder;
    const auto decoder = test::Make(48000, recorder);
    Decode(*decoder, Clip(kText, Noisy(10, wpm, 700, 48000)), 48000);
    ASSERT_FALSE(recorder.speeds.empty()) << wpm;
    EXPECT_NEAR(recorder.speeds.back(), wpm, 0.05 * wpm);
  }
}

TEST(RobustCwDecoder, CopiesFastSendingFromTheFirstCharacter) {
  // A clean fast signal must not be blanked as a crash while its level is learnt, nor run
  // together by the first filter, which is matched to a slower guess.
  for (const double wpm : {40.0, 45.0}) {
    for (const int rate : {11025, 48000}) {
      cwgen::Options options;
      options.wpm = wpm;
      options.pitchHz = 800;
      options.sampleRate = rate;
      options.levelDbfs = -6;
      options.leadInMs = 1500;
      // The comparison is exact, so a lost first character, a wrong word gap or a missing final
      // space each fail it.
      EXPECT_EQ(DecodeText(Clip(kText, options), rate), kText + " ") << wpm << " WPM " << rate;
    }
  }
}

TEST(RobustCwDecoder, CopiesACleanSignalFromItsFirstWord) {
  // A clean signal's gaps are digital silence. Left out of the levels as a muted input is, they
  // left the low percentiles to the marks' edges, which then stood for the noise once the speed
  // was learnt: "MA1XYZ" or "1XYZ" for "JA1XYZ", or nothing before "RST 599".
  const std::string text = "JA1XYZ DE OH2BH UR RST 599";
  const struct {
    double wpm;
    int rate;
    double leadInMs;
  } cases[] = {{22, 22050, 1500}, {22, 8000, 1500}, {22, 22050, 300}, {40, 48000, 1500},
               // The first mark within a fraction of a second of the start.
               {22, 22050, 50}, {22, 22050, 100}, {22, 22050, 200}, {22, 8000, 100},
               {22, 48000, 100}, {12, 11025, 0}, {12, 11025, 100}, {30, 44100, 50},
               {40, 8000, 100}, {40, 8000, 200}, {22, 22050, 0}, {22, 22050, 10},
               {22, 22050, 20}};
  for (const auto& c : cases) {
    cwgen::Options options;
    options.wpm = c.wpm;
    options.pitchHz = 600;
    options.sampleRate = c.rate;
    options.levelDbfs = -6;
    options.leadInMs = c.leadInMs;
    EXPECT_EQ(DecodeText(Clip(text, options), c.rate), text + " ")
        << c.wpm << " WPM " << c.rate << " Hz, " << c.leadInMs << " ms lead-in";
  }
}

TEST(RobustCwDecoder, LearnsASlowSpeedDespiteNoiseBeforeTheSignal) {
  // Blips of noise before the first mark, and a filter first matched to a faster guess, must
  // not seed the speed at twice its value; nor may blips that outnumber the first marks of a
  // strong signal.
  const struct {
    double snrDb;
    double pitchHz;
    std::uint32_t seed;
  } cases[] = {{3, 700, 1}, {3, 700, 2}, {3, 700, 3}, {10, 900, 97}};
  for (const auto& c : cases) {
    SCOPED_TRACE("seed " + std::to_string(c.seed));
    cwgen::Options options = Noisy(c.snrDb, 12, c.pitchHz, 8000, c.seed);
    options.leadInMs = 1500;
    Recorder recorder;
    const auto decoder = test::Make(options.sampleRate, recorder);
    Decode(*decoder, Clip(kText, options), options.sampleRate);
    ASSERT_FALSE(recorder.speeds.empty());
    EXPECT_NEAR(recorder.speeds.front(), 12, 0.15 * 12);
    EXPECT_EQ(recorder.text, kText + " ");
  }
}

TEST(RobustCwDecoder, ReportsEachCharacterWhereItWasKeyed) {
  // Through either filter: the narrow one is longer and later.
  for (const bool narrow : {false, true}) {
    SCOPED_TRACE(narrow ? "narrow filter" : "wide filter");
    cwgen::Options options = Noisy(10, 20, 700, 11025);
    const std::string text = "CQ DE <BT> 73";
    Recorder recorder;
    const auto decoder = test::Make(options.sampleRate, recorder);
    decoder->setNarrowFilter(narrow);
    Decode(*decoder, Clip(text, options), options.sampleRate);
    EXPECT_EQ(recorder.text, "CQ DE <BT> 73 ");

    // The keying plan: the characters' first and last marks.
    const auto plan = cwgen::PlanKeying(text, options).events;
    const std::size_t marksPerCharacter[] = {4, 4, 3, 1, 5, 5, 5};
    ASSERT_EQ(recorder.characters.size(), std::size(marksPerCharacter));
    std::size_t mark = 0;
    double meanStartError = 0, meanEndError = 0;
    for (std::size_t i = 0; i < recorder.characters.size(); ++i) {
      const auto& c = recorder.characters[i];
      const double startMs = plan[mark].startMs;
      mark += marksPerCharacter[i];
      const double endMs = plan[mark - 1].endMs;
      const double msPerSample = 1000.0 / options.sampleRate;
      EXPECT_NEAR(c.start * msPerSample, startMs, 12) << c.text;
      EXPECT_NEAR(c.end * msPerSample, endMs, 12) << c.text;
      meanStartError += (c.start * msPerSample - startMs) / std::size(marksPerCharacter);
      meanEndError += (c.end * msPerSample - endMs) / std::size(marksPerCharacter);
    }
    // No filter's delay is left in the times: they are as early as late.
    EXPECT_NEAR(meanStartError, 0, 5);
    EXPECT_NEAR(meanEndError, 0, 5);
    // The key state follows every mark from the lock on, and the tone and the speed are told.
    const std::size_t downs = std::count_if(recorder.keys.begin(), recorder.keys.end(),
                                            [](const auto& k) { return k.first; });
    EXPECT_GE(downs, plan.size() - 4);
    EXPECT_LE(downs, plan.size());
    for (std::size_t i = 1; i < recorder.keys.size(); ++i) {
      EXPECT_NE(recorder.keys[i].first, recorder.keys[i - 1].first) << i;
    }
    EXPECT_NEAR(recorder.pitches.back(), 700, 3);
    EXPECT_NEAR(recorder.speeds.back(), 20, 1);
  }
}

TEST(RobustCwDecoder, SettlesOnTheSpeedThatItsOwnFilterConfirms) {
  // Weak signals whose first marks, through the filter matched to a first guess, seed the
  // speed far off: slow ones at a fast speed, fast ones at a slow one. Read again through a
  // filter matched to what it learnt, each reading moves towards the true speed.
  const std::string text = "CQ CQ DE G4XYZ G4XYZ K DL1ABC DE G4XYZ UR RST 599 5NN NAME JOHN";
  const struct {
    double wpm, snrDb, pitchHz;
    int rate;
    std::uint32_t seed;
    std::size_t mostErrors;
  } cases[] = {{12, -3, 650, 8000, 9, 2}, {12, -3, 800, 12000, 16, 2}, {45, 0, 800, 12000, 10, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.wpm)) + " WPM, seed " + std::to_string(c.seed));
    cwgen::Options options = Noisy(c.snrDb, c.wpm, c.pitchHz, c.rate, c.seed);
    Recorder recorder;
    const auto decoder = test::Make(options.sampleRate, recorder);
    Decode(*decoder, Clip(text, options), options.sampleRate);
    ASSERT_FALSE(recorder.speeds.empty());
    EXPECT_NEAR(recorder.speeds.front(), c.wpm, 0.15 * c.wpm);
    EXPECT_LE(CharacterErrors(text, recorder.text), c.mostErrors) << recorder.text;
  }
}

TEST(RobustCwDecoder, CopiesWeakCrowdedAndFadingSignalsFromTheFirstCharacter) {
  const struct {
    const char* what;
    void (*impair)(cwgen::Options&);
    std::size_t mostErrors;
  } cases[] = {
      {"+3 dB", [](cwgen::Options& o) { o.snrDb = 3; }, 0},
      {"second station 150 Hz up, 6 dB down",
       [](cwgen::Options& o) { o.qrmOffsetHz = 150, o.qrmLevelDb = -6; }, 0},
      {"carrier 150 Hz down", [](cwgen::Options& o) { o.carrierOffsetHz = -150; }, 0},
      {"drift", [](cwgen::Options& o) { o.driftHzPerMinute = 60; }, 0},
      // Troughs 10 dB down, at +3 dB.
      {"fading", [](cwgen::Options& o) { o.snrDb = 13, o.fadeDepthDb = 10, o.fadeRateHz = 0.3; },
       1},
      // Troughs 16 dB down, at 0 dB: the mark level has to follow the fade.
      {"deep fading",
       [](cwgen::Options& o) { o.snrDb = 16, o.fadeDepthDb = 16, o.fadeRateHz = 0.2; }, 2},
      {"crashes", [](cwgen::Options& o) { o.crashesPerSecond = 3; }, 1},
      // Every mark at a new phase: read by power alone, as well as at a steady phase.
      {"keyed oscillator at +3 dB",
       [](cwgen::Options& o) { o.snrDb = 3, o.keyedOscillator = true; }, 0},
  };
  for (const auto& c : cases) {
    cwgen::Options options = Noisy(10, 25, 650, 16000, 3);
    c.impair(options);
    const std::string text = DecodeText(Clip(kText, options), options.sampleRate);
    EXPECT_LE(CharacterErrors(kText, text), c.mostErrors) << c.what << ": " << text;
    if (c.mostErrors == 0) {
      EXPECT_EQ(text, kText + " ") << c.what;
    }
  }
}

TEST(RobustCwDecoder, WritesFarnsworthTextInWords) {
  // Characters at 25 WPM, words at 11: the gaps between characters are over twelve dots long,
  // which a fixed idea of three dots would take for word gaps, each letter then on its own.
  cwgen::Options options = Noisy(10, 25, 650, 16000, 3);
  options.farnsworthWpm = 11;
  const std::string text = kText + " " + kText;
  EXPECT_EQ(DecodeText(Clip(text, options), options.sampleRate), text + " ");
}

TEST(RobustCwDecoder, ReadsAWeakSignalBetterForKnowingItsPhase) {
  // A transmitter's oscillator runs on between the marks, so the phase of the last marks
  // tells that of the next, and only the noise in that phase is left to judge it against.
  // The same clips keyed from an oscillator that starts each mark afresh are read by power
  // alone.
  const std::string text = "UR RST 559 559 NAME HANS HANS QTH MUNICH MUNICH HW? DL1ABC DE G4XYZ K";
  // Over six clips the ratio swings by 0.05 with any change in the arithmetic below the
  // reading (0.74 and 0.77 for two mixers and filters with the same response); over twenty it
  // stays within about 0.01 of 0.71.
  std::size_t steady = 0, keyed = 0;
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    cwgen::Options options = Noisy(-3, 32, 700, 12000, seed);
    steady += CharacterErrors(text, DecodeText(Clip(text, options), options.sampleRate));
    options.keyedOscillator = true;
    keyed += CharacterErrors(text, DecodeText(Clip(text, options), options.sampleRate));
  }
  // About 27 % of the characters against 39 %.
  EXPECT_LT(4 * steady, 3 * keyed) << steady << " errors against " << keyed;
}

TEST(RobustCwDecoder, ReadsAFlutteringPathByItsPower) {
  // Over a path with 10 Hz of Doppler spread the tone's phase and level do not hold through a
  // dot: read against a steady mark of known phase, every fade within a dash broke it into
  // dots (about 140 % of the characters wrong, printing nearly twice as many). The marks are
  // read by their power once the carrier's loop finds no phase to follow.
  const std::string text =
      "CQ CQ DE DL1ABC DL1ABC PSE K DL1ABC DE G4XYZ GM OM TNX FER CALL UR RST 579 579 NAME JOHN";
  std::size_t errors = 0, characters = 0;
  for (const std::uint32_t seed : {1u, 2u, 3u}) {
    cwgen::Options options = Noisy(10, 18, 650, 8000, seed);
    options.channel = {.spreadHz = 10, .delayMs = 0.5};
    const std::string got = DecodeText(Clip(text, options), options.sampleRate);
    errors += CharacterErrors(text, got);
    characters += Characters(text).size();
    SCOPED_TRACE(got);
  }
  EXPECT_LE(errors, characters / 5) << errors << " of " << characters;
}

TEST(RobustCwDecoder, HoldsTheFirstTextBackOnlyWhileReadingItAgainCanGain) {
  // A strong signal's text is shown once the probation is over; a weak one's waits for its
  // phase to hold, but no longer than the frames kept for reading it again allow.
  class FirstShown : public Recorder {
   public:
    const RobustCwDecoder* decoder = nullptr;
    std::int64_t shownAt = -1;
    void character(std::string_view t, std::int64_t start, std::int64_t end) override {
      if (shownAt < 0) shownAt = decoder->samples();
      Recorder::character(t, start, end);
    }
  };
  const struct {
    const char* what;
    double snrDb;
    bool keyedOscillator;
    double latestSeconds;  // after the first mark
  } cases[] = {{"+10 dB", 10, false, 3.5}, {"0 dB, a new phase at every mark", 0, true, 12}};
  std::string text;
  for (int i = 0; i < 5; ++i) text += kText + " ";
  for (const auto& c : cases) {
    cwgen::Options options = Noisy(c.snrDb, 25, 650, 12000, 4);
    options.keyedOscillator = c.keyedOscillator;
    FirstShown recorder;
    const auto decoder = test::Make(options.sampleRate, recorder);
    recorder.decoder = decoder.get();
    Decode(*decoder, Clip(text, options), options.sampleRate);
    const double shown =
        static_cast<double>(recorder.shownAt) / options.sampleRate - options.leadInMs / 1000;
    EXPECT_GT(recorder.shownAt, 0) << c.what;
    EXPECT_LT(shown, c.latestSeconds) << c.what;
    EXPECT_LE(CharacterErrors(text, recorder.text), 3u) << c.what << ": " << recorder.text;
  }
}

TEST(RobustCwDecoder, WritesNothingTwiceWhenTheSpeedIsLearntAgain) {
  // Sync in the middle of a signal: the speed is learnt again from the next marks, and the
  // frames since the lock are read again with it, but only from where the text written ends.
  std::string text;
  for (int i = 0; i < 5; ++i) text += kText + " ";
  const cwgen::Options options = Noisy(10, 25, 650, 12000, 4);
  const std::vector<float> samples = Clip(text, options);
  Recorder recorder;
  const auto decoder = test::Make(options.sampleRate, recorder);
  const std::size_t sync = 5 * static_cast<std::size_t>(options.sampleRate);
  decoder->process({samples.data(), sync});
  decoder->restartSpeed();
  Decode(*decoder, {samples.begin() + static_cast<std::ptrdiff_t>(sync), samples.end()},
         options.sampleRate);
  EXPECT_EQ(recorder.text, text);
  for (std::size_t i = 1; i < recorder.characters.size(); ++i) {
    EXPECT_GE(recorder.characters[i].start, recorder.characters[i - 1].start) << i;
  }
}

TEST(RobustCwDecoder, ReadsNothingFromTheNoiseBeforeTheSignal) {
  // Fast weak signals after a second and a half of noise: the seconds read again once the speed
  // is known start with the noise, whose blips must not come out as characters before the
  // first one sent.
  const struct {
    double wpm;
    double pitchHz;
    int rate;
    std::uint32_t seed;
  } cases[] = {{40, 1000, 8000, 91}, {40, 700, 16000, 3}, {45, 500, 22050, 5}};
  for (const auto& c : cases) {
    cwgen::Options options = Noisy(0, c.wpm, c.pitchHz, c.rate, c.seed);
    options.leadInMs = 1500;
    Recorder recorder;
    const auto decoder = test::Make(c.rate, recorder);
    Decode(*decoder, Clip("CQ CQ CQ DE DL1ABC DL1ABC PSE K", options), c.rate);
    ASSERT_FALSE(recorder.characters.empty()) << c.seed;
    EXPECT_GT(recorder.characters.front().start, 1.4 * c.rate)
        << c.wpm << " WPM, seed " << c.seed << ": " << recorder.text;
  }
}

TEST(RobustCwDecoder, StaysQuietOrSafeOnBadInput) {
  const int rate = 8000;
  cwgen::Options noise = Noisy(0, 20, 700, rate);
  noise.levelDbfs = -120;  // the tone is 90 dB under the noise: noise alone
  noise.leadInMs = 30000;
  std::vector<float> carrier(20 * rate);
  for (std::size_t i = 0; i < carrier.size(); ++i) {
    carrier[i] = 0.3f * static_cast<float>(std::sin(2 * 3.14159265 * 700 * i / rate));
  }
  const struct {
    const char* what;
    std::vector<float> samples;
    std::size_t mostCharacters;
  } cases[] = {
      {"silence", std::vector<float>(30 * rate, 0.0f), 0},
      {"noise alone", Clip("E", noise), 2},
      {"a tone that never keys", carrier, 0},
      {"a recording shorter than a dot", std::vector<float>(20, 0.5f), 0},
      {"full-scale DC", std::vector<float>(10 * rate, 1.0f), 0},
      {"not numbers", std::vector<float>(rate, NAN), 0},
  };
  for (const auto& c : cases) {
    Recorder recorder;
    const auto decoder = test::Make(rate, recorder);
    Decode(*decoder, c.samples, rate);
    EXPECT_LE(recorder.characters.size(), c.mostCharacters) << c.what << ": " << recorder.text;
  }
}

TEST(RobustCwDecoder, CopiesClippedAndOffsetSignals) {
  cwgen::Options options = Noisy(10, 25, 700, 8000);
  options.levelDbfs = 10;  // the noise rides on a tone clipped hard at full scale
  auto samples = Clip(kText, options);
  // Counts characters only, so a misplaced word gap would not fail here.
  EXPECT_EQ(CharacterErrors(kText, DecodeText(samples, 8000)), 0u) << "clipped";
  options.levelDbfs = -20;
  samples = Clip(kText, options);
  for (float& x : samples) x += 0.5f;  // a DC offset far larger than the tone
  EXPECT_EQ(CharacterErrors(kText, DecodeText(samples, 8000)), 0u) << "DC offset";
}

TEST(RobustCwDecoder, SurvivesSpeedsOutsideFiveToSixtyWpm) {
  for (const double wpm : {3.0, 80.0}) {
    cwgen::Options options = Noisy(10, wpm, 700, 8000);
    Recorder recorder;
    const auto decoder = test::Make(8000, recorder);
    Decode(*decoder, Clip("PARIS PARIS", options), 8000);
    EXPECT_LE(recorder.characters.size(), 30u) << wpm;
    for (double s : recorder.speeds) {
      EXPECT_GE(s, 5) << wpm;
      EXPECT_LE(s, 60) << wpm;
    }
  }
}

TEST(RobustCwDecoder, RefusesASampleRateItCannotUse) {
  const struct {
    int rate;
    bool usable;
  } cases[] = {{1000, false}, {3999, false}, {4000, true}, {384000, true}, {384001, false}};
  for (const auto& c : cases) {
    Recorder recorder;
    const auto made = MakeRobustCwDecoder(c.rate, recorder);
    EXPECT_EQ(made.ok(), c.usable) << c.rate;
    EXPECT_EQ(made.error(), c.usable ? "" : "sample rate must be between 4000 and 384000 Hz")
        << c.rate;
  }
}

TEST(RobustCwDecoder, FollowsTheStationItIsTunedToAndForgetsOnReset) {
  // A strong station at 600 Hz and a weaker one at 900 Hz keying another text.
  cwgen::Options options = Noisy(10, 22, 600, 11025);
  options.qrmOffsetHz = 300;
  options.qrmLevelDb = -6;
  options.qrmWpm = 18;
  options.qrmText = "TEST DE W1AW";
  const auto samples = Clip("CQ CQ DE DL1ABC DL1ABC K", options);

  Recorder strongest;
  const auto free = test::Make(11025, strongest);
  Decode(*free, samples, 11025);
  EXPECT_EQ(strongest.text, "CQ CQ DE DL1ABC DL1ABC K ");

  for (const bool byTune : {true, false}) {
    Recorder weak;
    const auto decoder = test::Make(11025, weak);
    if (byTune)
      decoder->tune(905);
    else
      decoder->limitSearch(900, 50);
    Decode(*decoder, samples, 11025);
    EXPECT_NE(weak.text.find("TEST DE W1AW"), std::string::npos) << byTune << ": " << weak.text;
    EXPECT_NEAR(decoder->tunedHz(), 900, 3) << byTune;

    decoder->reset();
    EXPECT_EQ(decoder->samples(), 0);
    EXPECT_EQ(decoder->tunedHz(), 0);
  }
}

TEST(RobustCwDecoder, ANeighbourKeyingBeforeTheStationNeverReachesTheText) {
  // The weaker station starts a second before the stronger one and is found first.
  for (const double offsetHz : {150.0, -150.0}) {
    for (const double wpm : {25.0, 40.0}) {
      SCOPED_TRACE(std::to_string(offsetHz) + " Hz, " + std::to_string(wpm) + " WPM");
      cwgen::Options options = Noisy(10, wpm, 700, 11025);
      options.leadInMs = 1500;
      options.qrmOffsetHz = offsetHz;
      options.qrmLevelDb = -6;
      options.qrmWpm = 1.2 * wpm;
      Recorder recorder;
      const auto decoder = test::Make(options.sampleRate, recorder);
      Decode(*decoder, Clip(kText, options), options.sampleRate);
      EXPECT_EQ(recorder.text, kText + " ");
      EXPECT_NEAR(decoder->tunedHz(), 700, 3);
    }
  }
}

TEST(RobustCwDecoder, FinishWritesWhatTheFirstSecondsHeldBack) {
  // The recording ends before the tone first found has proved to be the strongest.
  cwgen::Options options = Noisy(20, 30, 700, 8000);
  options.leadInMs = 300;
  Recorder recorder;
  const auto decoder = test::Make(8000, recorder);
  decoder->process(Clip("CQ TEST", options));
  EXPECT_EQ(recorder.text, "");  // still held back
  decoder->finish();
  EXPECT_EQ(recorder.text, "CQ TEST ");
  ASSERT_EQ(recorder.characters.size(), 6u);
  EXPECT_LT(recorder.characters.front().start, recorder.characters.back().start);
}

TEST(RobustCwDecoder, DecodesFromTheFirstCharacterAtAHeldSpeed) {
  cwgen::Options options = Noisy(6, 30, 700, 8000);
  Recorder recorder;
  const auto decoder = test::Make(8000, recorder);
  decoder->setSpeed(30);
  decoder->holdSpeed(true);
  decoder->setNarrowFilter(true);
  Decode(*decoder, Clip("TEST", options), 8000);
  EXPECT_EQ(recorder.text, "TEST ");
  EXPECT_NEAR(recorder.speeds.back(), 30, 1e-6);

  // Released, the same decoder learns another speed afresh.
  decoder->restartSpeed();
  decoder->holdSpeed(false);
  Decode(*decoder, Clip("PARIS PARIS", Noisy(10, 15, 700, 8000)), 8000);
  EXPECT_EQ(recorder.text, "TEST PARIS PARIS ");
  EXPECT_NEAR(recorder.speeds.back(), 15, 1);
}

TEST(RobustCwDecoder, ASpeedSetMidSignalRereadsWhatIsNotWrittenYet) {
  // The speed is set (and held) partway into the first character, as an operator would.
  for (const double wpm : {12.0, 22.0, 35.0}) {
    for (const double afterSeconds : {0.6, 1.0, 2.0}) {
      SCOPED_TRACE(std::to_string(wpm) + " WPM, set after " + std::to_string(afterSeconds) + " s");
      const int rate = 8000;
      const std::vector<float> samples = Clip(kText, Noisy(6, wpm, 700, rate));
      const auto split = static_cast<std::size_t>(afterSeconds * rate);
      Recorder recorder;
      const auto decoder = test::Make(rate, recorder);
      decoder->process({samples.data(), split});
      decoder->setSpeed(wpm);
      decoder->holdSpeed(true);
      Decode(*decoder, {samples.begin() + static_cast<std::ptrdiff_t>(split), samples.end()}, rate);
      EXPECT_EQ(recorder.text, kText + " ");
    }
  }
}

TEST(RobustCwDecoder, TheWordGapScaleMovesWhereWordsEnd) {
  const cwgen::Options options = Noisy(20, 25, 700, 8000);
  const std::vector<float> samples = Clip("THE QUICK BROWN FOX", options);
  const struct {
    double scale;
    std::string text;
  } cases[] = {
      {0.5, "THE QUICK BROWN FOX "},
      {3, "THEQUICKBROWNFOX "},
  };
  for (const auto& c : cases) {
    Recorder recorder;
    const auto decoder = test::Make(8000, recorder);
    decoder->setWordGapScale(c.scale);
    Decode(*decoder, samples, 8000);
    EXPECT_EQ(recorder.text, c.text) << c.scale;
  }
}

TEST(RobustCwDecoder, FinishWritesTheWordStillWaitingForItsGap) {
  // At 8 WPM a word gap lasts over a second, longer than the half second after the text. A
  // transmission shorter than the marks the speed waits for is read on finish() too.
  const cwgen::Options options = Noisy(20, 8, 700, 8000);
  const struct {
    std::string sent, beforeFinish, afterFinish;
  } cases[] = {
      {"CQ CQ K", "CQ CQ ", "CQ CQ K "},
      {"TU", "", "TU "},
  };
  for (const auto& c : cases) {
    Recorder recorder;
    const auto decoder = test::Make(8000, recorder);
    decoder->process(Clip(c.sent, options));
    EXPECT_EQ(recorder.text, c.beforeFinish) << c.sent;
    decoder->finish();
    EXPECT_EQ(recorder.text, c.afterFinish) << c.sent;
    decoder->finish();  // nothing more to write
    EXPECT_EQ(recorder.text, c.afterFinish) << c.sent;
  }
}

}  // namespace
}  // namespace sv::robust
