/*
 * Runs a complete Skimmer over rendered audio and checks the station list it leaves in a
 * StationLog. Most tests write a passband as scene text and hand it to SkimScene, which renders
 * it, feeds it in blocks of 1000 samples with two seconds of silence behind, finishes and returns
 * the list. Stations are then picked by pitch with Near, and their call or text is compared with
 * what the scene sent. Tests that need the raw samples, the log or the skimmer afterwards call
 * Skimmer::Create themselves, and there finish has to come before the log is judged.
 */
#include "skimmer/skimmer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "passband_rig.h"

namespace sv::skimmer {
namespace {

// The third station sends its text just once, so G4ABC has to come from a single DE, and K1XYZ at
// the start of the same text must not be taken for the sender.
TEST(Skimmer, CopiesEveryStationOfAPassbandAndHearsTheirCalls) {
  const std::string scene = R"(rate 12000
seconds 30
seed 4
station pitch=500 wpm=25 snr=15 start=1 end=29 text="CQ CQ DE DL1ABC DL1ABC K" repeat
station pitch=1100 wpm=32 snr=8 start=2.5 end=29 text="CQ TEST OK1RR OK1RR TEST" repeat
station pitch=1800 wpm=18 snr=12 start=4 text="K1XYZ DE G4ABC UR 599 599 K"
station pitch=2400 wpm=36 snr=20 start=1.5 end=29 text="TEST S52ZW TEST S52ZW" repeat
)";
  const auto stations = SkimScene(scene, 12000);
  // A wrong count does not end the test, so the loop below still tells which pitch is missing or
  // misread.
  EXPECT_EQ(stations.size(), 4u) << Listing(stations);
  const struct {
    double hz;
    const char* call;
    const char* words;
  } expected[] = {{500, "DL1ABC", "DE DL1ABC DL1ABC K"},
                  {1100, "OK1RR", "TEST OK1RR OK1RR TEST"},
                  {1800, "G4ABC", "DE G4ABC UR 599 599 K"},
                  {2400, "S52ZW", "TEST S52ZW TEST S52ZW"}};
  for (const auto& e : expected) {
    const StationEntry* s = Near(stations, e.hz);
    ASSERT_NE(s, nullptr) << e.hz;
    EXPECT_EQ(s->call, e.call) << e.hz;
    // A substring is enough here: the repeated texts have no fixed length, and an error in one
    // repeat does not matter while another is whole.
    EXPECT_NE(s->text.find(e.words), std::string::npos) << e.hz << ": " << s->text;
  }
}

TEST(Skimmer, CopiesTwoStationsFiftyHertzApartEachOnItsOwnChannel) {
  const std::string a = "CQ CQ DE DL1ABC DL1ABC K CQ CQ DE DL1ABC DL1ABC K";
  const std::string b = "CQ TEST OK1RR OK1RR TEST CQ TEST OK1RR OK1RR TEST";
  const std::string scene = "rate 12000\nseed 9\nstation pitch=800 wpm=24 snr=10 start=1 text=\"" +
                            a + "\"\nstation pitch=850 wpm=30 snr=10 start=2 text=\"" + b + "\"\n";
  const auto stations = SkimScene(scene, 12000);
  // Near looks less than 20 Hz to either side, so 780 to 820 Hz and 830 to 870 Hz cannot both hold
  // the same entry.
  const StationEntry* low = Near(stations, 800);
  const StationEntry* high = Near(stations, 850);
  ASSERT_NE(low, nullptr) << Listing(stations);
  ASSERT_NE(high, nullptr) << Listing(stations);
  ASSERT_NE(low, high);
  // Without spaces the reference has 38 characters, so 0.05 allows one wrong, missing or extra
  // character (1/38 = 0.026, 2/38 = 0.053).
  EXPECT_LE(ErrorRate(a, low->text), 0.05) << low->text;
  // This reference has 40 characters without spaces, so two edits still pass.
  EXPECT_LE(ErrorRate(b, high->text), 0.05) << high->text;
}

// A station that starts while its neighbour already keys: the past its channel reads first
// holds only the neighbour's leakage, which its decoder must not learn from.
TEST(Skimmer, AStationStartingBesideAKeyingNeighbourIsCopiedFromItsFirstWord) {
  // The station lies 40 and 50 Hz above its neighbour and then 55 Hz below it, at other speeds, so
  // neither side nor one pair of speeds is favoured.
  const struct {
    double neighbourHz, neighbourWpm, hz, wpm, snr;
  } cases[] = {{800, 25, 840, 30, 10}, {2000, 24, 2050, 32, 15}, {1400, 28, 1345, 22, 10}};
  const std::string neighbour = "CQ CQ DE PA3ABC PA3ABC K";
  const std::string text = "CQ CQ DE SP5XYZ SP5XYZ K CQ CQ DE SP5XYZ SP5XYZ K";
  for (const auto& c : cases) {
    // The neighbour keys alone from 1 s to 2.5 s. Both stations get the same snr, so the leakage
    // is not small merely because the neighbour is weak.
    const std::string scene =
        "rate 12000\nseed 21\nseconds 30\nstation pitch=" + std::to_string(c.neighbourHz) +
        " wpm=" + std::to_string(c.neighbourWpm) + " snr=" + std::to_string(c.snr) +
        " start=1 end=29 repeat text=\"" + neighbour + "\"\nstation pitch=" + std::to_string(c.hz) +
        " wpm=" + std::to_string(c.wpm) + " snr=" + std::to_string(c.snr) + " start=2.5 text=\"" +
        text + "\"\n";
    const auto stations = SkimScene(scene, 12000);
    const StationEntry* s = Near(stations, c.hz);
    ASSERT_NE(s, nullptr) << c.hz << Listing(stations);
    EXPECT_LE(ErrorRate(text, s->text), 0.05) << c.hz << ": " << s->text;
    // A call learnt from the neighbour would show here as PA3ABC.
    EXPECT_EQ(s->call, "SP5XYZ") << c.hz;
  }
}

// A steady carrier stronger than the station and inside its channel beats with its marks as
// strongly as they key: the channel takes it out, or the station reads as noise.
TEST(Skimmer, CopiesAStationBesideAStrongerSteadyCarrier) {
  const std::string text = "CQ CQ DE 4X4DK 4X4DK K";
  for (const int seed : {1, 2, 3}) {
    const std::string scene = "rate 12000\nseconds 40\nnoise shaped\nseed " + std::to_string(seed) +
                              "\nstation pitch=1600 wpm=30 snr=17 start=3.2 end=38 repeat text=\"" +
                              text + "\"\ncarrier pitch=1630 snr=20\n";
    const auto stations = SkimScene(scene, 12000);
    // Its channel: its pitch is told near the station or, at times, near the carrier.
    const auto s = std::find_if(stations.begin(), stations.end(), [](const StationEntry& e) {
      // The range takes in both the station at 1600 Hz and the carrier at 1630 Hz, which Near with
      // its 20 Hz could not. Entries without text are passed over.
      return e.pitchHz > 1590 && e.pitchHz < 1640 && !e.text.empty();
    });
    ASSERT_NE(s, stations.end()) << seed << Listing(stations);
    // The reference is as long as the copy, since how many repeats were read is not known
    // beforehand. One repeat with its space is 23 characters: for a copy of 100 the loop stops at
    // 115, and substr cuts that to 100.
    std::string sent;
    while (sent.size() < s->text.size()) sent += text + " ";
    // Both texts are lined up at the first CQ, so characters lost at the start count as errors,
    // while a copy that ends early is not charged for the rest.
    EXPECT_LE(ErrorRate(sent.substr(0, s->text.size()), s->text), 0.15) << seed << ": " << s->text;
    EXPECT_EQ(s->call, "4X4DK") << seed;
  }
}

// A weak station between stronger ones in a contest: their keying fills the bins around it, and
// its score stays below what opens a channel at once for as long as it sends; it opens later.
TEST(Skimmer, FindsAWeakStationBetweenStrongerOnes) {
  // The wanted station lies 78 Hz above one neighbour and 143 Hz below another that is 23 dB
  // stronger.
  const std::string text = "CQ TEST SM5CSS SM5CSS TEST";
  const std::string scene =
      "rate 12000\nseconds 30\nnoise shaped\nseed 3\n"
      "station pitch=403 wpm=35 snr=17 start=7.1 end=29 repeat text=\"CQ TEST HA8TKS HA8TKS "
      "TEST\"\n"
      "station pitch=682 wpm=27 snr=5 start=7.7 end=29 repeat text=\"CQ TEST OH2BH OH2BH TEST\"\n"
      "station pitch=760 wpm=33 snr=2 start=7.5 end=29 repeat text=\"" +
      text +
      "\"\n"
      "station pitch=903 wpm=35 snr=25 start=0.9 end=29 repeat text=\"CQ TEST PA3EWP PA3EWP "
      "TEST\"\n";
  const auto stations = SkimScene(scene, 12000);
  const StationEntry* s = Near(stations, 760);
  ASSERT_NE(s, nullptr) << Listing(stations);
  // Two repeats are 44 characters without spaces, so up to 11 edits pass. What was sent before the
  // channel opened and what is copied beyond two repeats both count among them.
  EXPECT_LE(ErrorRate(text + " " + text, s->text), 0.25) << s->text;
}

// A contest with a strong station near the receiver filter's edge: its keying sidebands on the
// skirt, where the noise falls away, score high over the noise there; they are as strong as
// its keying is, and no station.
TEST(Skimmer, ListsNoShadowOfAStationOnTheFiltersSkirt) {
  const std::string scene = R"(rate 12000
seconds 60
noise shaped
seed 3
station pitch=403 wpm=35 snr=17 start=7.1 end=59 text="CQ TEST HA8TKS HA8TKS TEST" repeat
station pitch=682 wpm=27 snr=5 start=7.7 end=59 text="CQ TEST OH2BH OH2BH TEST" repeat
station pitch=760 wpm=33 snr=2 start=7.5 end=59 text="CQ TEST SM5CSS SM5CSS TEST" repeat
station pitch=903 wpm=35 snr=25 start=0.9 end=59 text="CQ TEST PA3EWP PA3EWP TEST" repeat
station pitch=1380 wpm=33 snr=5 start=2.8 end=59 text="CQ TEST ON4UN ON4UN TEST" repeat
station pitch=1736 wpm=26 snr=24 start=1.3 end=59 text="CQ TEST YU1EL YU1EL TEST" repeat
station pitch=1956 wpm=35 snr=21 start=7.9 end=59 text="CQ TEST LZ2PL LZ2PL TEST" repeat
station pitch=2448 wpm=24 snr=19 start=2.9 end=59 text="CQ TEST 9A1A 9A1A TEST" repeat
)";
  const auto stations = SkimScene(scene, 12000);
  // The station itself must be listed first, as an empty list would satisfy the check below.
  EXPECT_NE(Near(stations, 403), nullptr) << Listing(stations);
  // The limit leaves the station at 403 Hz 18 Hz for an error in its own pitch; an entry lower
  // than that is a shadow.
  EXPECT_TRUE(std::none_of(stations.begin(), stations.end(),
                           [](const StationEntry& s) { return s.pitchHz < 385; }))
      << Listing(stations);
}

// The second station answers 18 Hz higher, near enough to share the channel. By standard Morse
// timing the first over is about 481 dots of 60 ms, so it ends near 30 s and the answer at 32 s
// does not overlap it. The joined text has 70 characters without spaces, which allows three edits.
TEST(Skimmer, AQsoOnOneFrequencyIsOneChannelCopiedAtBothSpeeds) {
  const std::string scene = R"(rate 12000
seed 2
station pitch=700 wpm=20 snr=12 start=1 text="OK1RR DE DL1ABC UR 579 579 OK1RR DE DL1ABC KN"
station pitch=718 wpm=32 snr=12 start=32 text="DL1ABC DE OK1RR R 599 TU DL1ABC DE OK1RR KN"
)";
  const auto stations = SkimScene(scene, 12000);
  ASSERT_EQ(stations.size(), 1u) << Listing(stations);
  EXPECT_LE(ErrorRate("OK1RR DE DL1ABC UR 579 579 OK1RR DE DL1ABC KN DL1ABC DE OK1RR R 599 TU "
                      "DL1ABC DE OK1RR KN",
                      stations[0].text),
            0.05)
      << stations[0].text;
}

TEST(Skimmer, ListsNothingWhereNoStationKeys) {
  const struct {
    // The rate given here goes to the skimmer and has to agree with the one the scene is rendered
    // at.
    const char* name;
    std::string scene;
    int rate;
  } cases[] = {
      {"band noise", "seconds 20\nnoise shaped\n", 12000},
      {"white noise over 20 kHz", "rate 48000\nseconds 15\nnoise white\n", 48000},
      {"a comb of carriers",
       "seconds 20\ncarrier pitch=400 snr=30\ncarrier pitch=450 snr=20\ncarrier pitch=1000 snr=25\n"
       "carrier pitch=1500 snr=10\ncarrier pitch=1550 snr=10\ncarrier pitch=2500 snr=40\n",
       12000},
  };
  for (const auto& c : cases) EXPECT_TRUE(SkimScene(c.scene, c.rate).empty()) << c.name;
}

TEST(Skimmer, ABroadbandBurstMakesNoStation) {
  // At 12000 Hz the burst runs from 4.0 to 4.5 s. Its values come from the index alone, so they
  // repeat from run to run, and they stay within -1 to 1: for i = 48000 the remainder is 39, which
  // adds -0.961.
  std::vector<float> samples = Render("seconds 10\nseed 3\n").samples;
  // Half a second of loud wideband noise, as a static crash or a switching click.
  for (std::size_t i = 48000; i < 54000; ++i) samples[i] += (i * 7919 % 2001) / 1000.0f - 1.0f;
  StationLog log;
  auto made = Skimmer::Create(12000, log);
  Skim(*made.skimmer, samples);
  EXPECT_TRUE(log.stations().empty()) << Listing(log.stations());
}

TEST(Skimmer, FindsAStationAtEveryRateFrom8000To192000Hz) {
  // Both ends of the range that Create accepts are included; the station is the same at each rate,
  // so only the skimmer's handling of the rate differs.
  for (int rate : {8000, 11025, 22050, 44100, 48000, 96000, 192000}) {
    const std::string scene = "rate " + std::to_string(rate) +
                              "\nseed 1\nstation pitch=700 wpm=25 snr=15 start=1 text=\"CQ DE "
                              "DL1ABC DL1ABC K\"\n";
    const auto stations = SkimScene(scene, rate);
    ASSERT_EQ(stations.size(), 1u) << rate << Listing(stations);
    EXPECT_EQ(stations[0].call, "DL1ABC") << rate;
  }
}

TEST(Skimmer, ARecordingShorterThanADotListsNothing) {
  StationLog log;
  auto made = Skimmer::Create(48000, log);
  // 480 samples at 48000 Hz last 10 ms, while a dot at 25 wpm lasts 48 ms. Skim is not used
  // because it would add two seconds of silence, and finish must cope with a past this short.
  const std::vector<float> blip(480, 0.5f);
  made.skimmer->process(blip);
  made.skimmer->finish();
  EXPECT_TRUE(log.stations().empty());
}

TEST(Skimmer, AStationSilentForTheGivenTimeIsGoneAndNewWhenItComesBack) {
  const std::string scene = R"(rate 12000
seed 5
station pitch=900 wpm=28 snr=15 start=1 text="CQ DE DL1ABC DL1ABC K"
station pitch=905 wpm=28 snr=15 start=24 text="CQ DE DL1ABC DL1ABC K"
)";
  SkimmerOptions options;
  // At 28 wpm the first text ends near 10.5 s, so about 13 s of silence pass before 24 s, more
  // than the 8 allowed. After the second text only a short silence follows, so that station must
  // not be gone.
  options.goneAfterSeconds = 8;
  const auto stations = SkimScene(scene, 12000, options);
  ASSERT_EQ(stations.size(), 2u) << Listing(stations);
  EXPECT_TRUE(stations[0].gone);
  EXPECT_FALSE(stations[1].gone);
  // The pitches are only 5 Hz apart, so it is the silence and not the distance that makes the
  // second a new channel.
  EXPECT_NE(stations[0].channel, stations[1].channel);
  EXPECT_EQ(stations[1].call, "DL1ABC");
}

TEST(Skimmer, HoldsItsCapOfChannelsAndKeepsTheStrongestOfAHundredTones) {
  // The tones reach from 400 to 19210 Hz, 190 Hz apart, so Near can never confuse two of them. The
  // strong ones all send K0AB and can be told apart by pitch alone.
  std::string scene = "rate 48000\nseconds 20\nnoise white\nseed 8\n";
  for (int i = 0; i < 100; ++i) {
    // Every tenth station strong, the rest weak, all keying from the start.
    scene += "station pitch=" + std::to_string(400 + 190 * i) +
             " wpm=" + std::to_string(20 + i % 15) + " snr=" + (i % 10 == 0 ? "25" : "4") +
             " start=0.5 end=19.5 text=\"CQ TEST K" + std::to_string(i % 10) + "AB\" repeat\n";
  }
  SkimmerOptions options;
  options.maxChannels = 24;
  StationLog log;
  auto made = Skimmer::Create(48000, log, options);
  Skim(*made.skimmer, Render(scene).samples);
  // Ten strong stations fit under the cap with 14 places left for the 90 weak ones.
  EXPECT_LE(made.skimmer->activeChannels(), 24);
  int strongKept = 0;
  for (int i = 0; i < 100; i += 10) {
    const StationEntry* s = Near(log.stations(), 400 + 190 * i);
    // An entry marked gone does not count: a strong station has to hold its channel to the end,
    // not merely to have been listed once.
    strongKept += s != nullptr && !s->gone;
  }
  EXPECT_EQ(strongKept, 10);
}

TEST(Skimmer, RefusesWhatItCannotWorkWith) {
  StationLog log;
  const struct {
    int rate;
    // The rows fill the options by position: the band's two edges in Hz, the most channels, and
    // the seconds of silence. A change in the order of those fields changes what each row tests.
    SkimmerOptions options;
    const char* error;
  } cases[] = {
      {7999, {}, "sample rate must be between 8000 and 192000 Hz"},
      {384000, {}, "sample rate must be between 8000 and 192000 Hz"},
      {12000,
       {150, 9000, 64, 30},
       "the band must lie between 50 Hz and 5400 Hz and be at least 100 Hz wide"},
      {12000,
       {1000, 1050, 64, 30},
       "the band must lie between 50 Hz and 5400 Hz and be at least 100 Hz wide"},
      {12000, {150, 0, 0, 30}, "channels must be between 1 and 256"},
      {12000, {150, 0, 64, 0}, "the silence before a station goes must be positive"},
  };
  for (const auto& c : cases) {
    auto made = Skimmer::Create(c.rate, log, c.options);
    EXPECT_FALSE(made.skimmer);
    EXPECT_EQ(made.error, c.error);
  }
}

}  // namespace
}  // namespace sv::skimmer
