// The skimmer runs in the audio path: once built it must not allocate while it listens, however
// many stations come and go. This program counts every allocation made while it processes.
#include <gtest/gtest.h>

#include "passband_rig.h"
#include "unit/counted_allocations.h"

namespace sv::skimmer {
namespace {

// Listens without allocating, so that only the skimmer's own allocations count.
class Tally : public SkimmerListener {
 public:
  int characters = 0, found = 0, gone = 0;
  void stationFound(int, double, std::int64_t) override { ++found; }
  void pitch(int, double) override {}
  void character(int, std::string_view, std::int64_t, std::int64_t) override { ++characters; }
  void wordGap(int, std::int64_t) override {}
  void speed(int, double) override {}
  void snr(int, double) override {}
  void callHeard(int, std::string_view, CallContext, std::int64_t) override {}
  void stationGone(int, std::int64_t) override { ++gone; }
};

TEST(Skimmer, AllocatesNothingWhileStationsComeAndGo) {
  // Stations that start, stop and come back, a carrier, a QSO's turn, a crowd beyond the cap.
  std::string scene = R"(rate 48000
seed 2
noise white
station pitch=700 wpm=25 snr=15 start=0.5 text="CQ CQ DE DL1ABC DL1ABC K"
station pitch=712 wpm=32 snr=12 start=11 text="DL1ABC DE OK1RR R 599 TU"
station pitch=2400 wpm=30 snr=8 start=2 end=20 text="CQ TEST S52ZW TEST" repeat
carrier pitch=1500 snr=25
)";
  for (int i = 0; i < 12; ++i)
    scene += "station pitch=" + std::to_string(4000 + 700 * i) +
             " wpm=24 snr=10 start=" + std::to_string(1 + i % 4) + " text=\"TEST K" +
             std::to_string(i % 10) + "AB K" + std::to_string(i % 10) + "AB\"\n";
  std::vector<float> samples = Render(scene).samples;
  samples.resize(samples.size() + 48000 * 4, 0.0f);
  // The whole band at the input's rate, and a narrow band that the front end resamples.
  for (const double highest : {0.0, 3400.0}) {
    SCOPED_TRACE(highest);
    Tally tally;
    SkimmerOptions options;
    options.highestHz = highest;
    options.maxChannels = 8;
    options.goneAfterSeconds = 4;
    auto made = Skimmer::Create(48000, tally, options);
    gAllocations = 0;
    gCounting = true;
    for (std::size_t at = 0; at < samples.size(); at += 1024)
      made.skimmer->process(
          {samples.data() + at, std::min<std::size_t>(1024, samples.size() - at)});
    made.skimmer->finish();
    made.skimmer->reset();
    gCounting = false;
    EXPECT_EQ(gAllocations, 0);
    EXPECT_GT(tally.characters, 40);
    EXPECT_GT(tally.found, highest > 0 ? 1 : 3);  // the narrow band holds three stations
    EXPECT_GT(tally.gone, 0);
  }
}

}  // namespace
}  // namespace sv::skimmer
