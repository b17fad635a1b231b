// The skimmer runs in the audio path: once built it must not allocate while it listens, however
// many stations come and go. This program counts every allocation made while it processes.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "passband_rig.h"

namespace {

std::atomic<long> gAllocations{0};
std::atomic<bool> gCounting{false};

}  // namespace

// Every plain form is replaced, so that whatever allocates here frees through the same pair;
// GCC cannot see that they replace the global ones and takes free() for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  if (gCounting) ++gAllocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (gCounting) ++gAllocations;
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
#pragma GCC diagnostic pop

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
  Tally tally;
  SkimmerOptions options;
  options.maxChannels = 8;
  options.goneAfterSeconds = 4;
  auto made = Skimmer::Create(48000, tally, options);
  gAllocations = 0;
  gCounting = true;
  for (std::size_t at = 0; at < samples.size(); at += 1024)
    made.skimmer->process({samples.data() + at, std::min<std::size_t>(1024, samples.size() - at)});
  made.skimmer->finish();
  made.skimmer->reset();
  gCounting = false;
  EXPECT_EQ(gAllocations, 0);
  EXPECT_GT(tally.characters, 40);
  EXPECT_GT(tally.found, 3);
  EXPECT_GT(tally.gone, 0);
}

}  // namespace
}  // namespace sv::skimmer
