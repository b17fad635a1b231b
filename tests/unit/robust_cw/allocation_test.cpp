// The decoder runs in the audio path: once constructed it must not allocate, however the signal
// behaves. This program counts every allocation made while the decoder processes.
#include <gtest/gtest.h>

#include "clip_rig.h"
#include "robust_cw/channel.h"
#include "robust_cw/front_end.h"
#include "robust_cw/tone_finder.h"
#include "unit/counted_allocations.h"

namespace sv::robust {
namespace {

// Listens without allocating, so that only the decoder's own allocations count.
class Tally : public RobustCwListener {
 public:
  // Shows that characters really came out; a decoder that stayed silent would allocate nothing
  // either and pass for no good reason.
  int characters = 0;
  void character(std::string_view, std::int64_t, std::int64_t) override { ++characters; }
  void wordGap(std::int64_t) override {}
  void pitch(double) override {}
  void speed(double) override {}
  void key(bool, double, std::int64_t) override {}
};

TEST(RobustCwDecoder, AllocatesNothingWhileItDecodes) {
  // The impairment changes the options before the clip is made, while the control acts on the
  // finished decoder before counting starts.
  const struct {
    const char* what;
    void (*impair)(cwgen::Options&);
    void (*control)(RobustCwDecoder&);
  } cases[] = {
      {"+10 dB, found and learnt by itself", [](cwgen::Options&) {}, [](RobustCwDecoder&) {}},
      {"a neighbour starting first, crashes, drift",
       [](cwgen::Options& o) {
         o.qrmOffsetHz = 150, o.qrmLevelDb = 3, o.crashesPerSecond = 3, o.driftHzPerMinute = 60;
       },
       [](RobustCwDecoder&) {}},
      {"0 dB, fading",
       [](cwgen::Options& o) { o.snrDb = 0, o.fadeDepthDb = 10, o.fadeRateHz = 0.3; },
       [](RobustCwDecoder&) {}},
      {"tuned, speed held, narrow filter", [](cwgen::Options&) {},
       [](RobustCwDecoder& d) {
         d.tune(700);
         d.setSpeed(20);
         d.holdSpeed(true);
         d.setNarrowFilter(true);
       }},
  };
  for (const auto& c : cases) {
    cwgen::Options options;
    options.wpm = 20;
    options.pitchHz = 700;
    options.sampleRate = 16000;
    options.levelDbfs = -30;
    options.snrDb = 10;
    options.seed = 5;
    c.impair(options);
    const std::vector<float> clip = test::Clip("CQ CQ DE DL1ABC DL1ABC K", options);
    // Declared before the decoder, so it is destroyed after it.
    Tally tally;
    const auto decoder = test::Make(options.sampleRate, tally);
    c.control(*decoder);
    // Counting starts once the clip and the decoder exist, since building them may allocate.
    gAllocations = 0;
    gCounting = true;
    // Blocks of 480 samples are 30 ms at 16000 Hz; the last one is cut to what is left of the
    // clip.
    for (std::size_t i = 0; i < clip.size(); i += 480) {
      decoder->process({clip.data() + i, std::min<std::size_t>(480, clip.size() - i)});
    }
    // Finishing, relearning the speed and resetting belong to the promise too, so they run before
    // counting stops.
    decoder->finish();
    decoder->restartSpeed();
    decoder->reset();
    // Switched off before the expectations, whose own messages may allocate.
    gCounting = false;
    EXPECT_EQ(gAllocations, 0) << c.what;
    // The text has 19 characters without its spaces, so more than half must be reported even under
    // the worst impairment.
    EXPECT_GT(tally.characters, 10) << c.what;
  }
}

}  // namespace
}  // namespace sv::robust

namespace sv::robust {
namespace {

// Counts what `run` allocates.
template <class Run>
long AllocationsIn(Run run) {
  // The count is returned after counting has stopped, so the caller's expectation adds nothing to
  // it. Whatever `run` needs, such as buffers, has to be built beforehand.
  gAllocations = 0;
  gCounting = true;
  run();
  gCounting = false;
  return gAllocations;
}

TEST(FrontEnd, AllocatesNothingWhileItConverts) {
  for (const int rate : {8000, 44100, 48000, 192000}) {
    Built<FrontEnd> built = FrontEnd::Make(rate, 8000);
    ASSERT_TRUE(built.ok());
    FrontEnd& frontEnd = built.piece();
    const std::vector<float> in(rate, 0.5f);
    // Sized once for the largest block, 4096, so the smaller ones fit as well.
    std::vector<float> out(frontEnd.outputCapacity(4096));
    EXPECT_EQ(AllocationsIn([&] {
                for (const std::size_t block : {1, 480, 4096, 33}) {
                  // The step stays 4096 whatever the block size, so small blocks skip most of the
                  // input. That keeps the run short: at 8000 Hz, blocks of one sample make two
                  // calls. The jumps do not matter, as the output is not looked at.
                  for (std::size_t i = 0; i + block <= in.size(); i += 4096)
                    frontEnd.process({in.data() + i, block}, out);
                }
                frontEnd.flush(out);
              }),
              0)
        << rate;
  }
}

TEST(Channel, AllocatesNothingWhileItFilters) {
  for (const int rate : {8000, 48000}) {
    Built<Channel> built = Channel::Make(rate);
    ASSERT_TRUE(built.ok());
    Channel& channel = built.piece();
    std::vector<float> in(rate);
    for (std::size_t n = 0; n < in.size(); ++n) in[n] = std::sin(0.3f * static_cast<float>(n));
    std::vector<std::complex<float>> frames(channel.frameCapacity(4096));
    EXPECT_EQ(AllocationsIn([&] {
                // Tuning, switching the filter and resetting are counted along with the filtering.
                channel.retune(700);
                for (const std::size_t block : {1, 480, 4096, 33}) {
                  for (std::size_t i = 0; i + block <= in.size(); i += 4096)
                    channel.process({in.data() + i, block}, frames);
                  channel.retune(710);
                  // Narrow follows the 480 block and wide the others, so the 4096 blocks run
                  // through the narrow filter and the blocks of 33 through the wide one.
                  channel.setFilter(block == 480 ? ChannelFilter::kNarrow : ChannelFilter::kWide);
                }
                channel.reset();
              }),
              0)
        << rate;
  }
}

TEST(ToneFinder, AllocatesNothingWhileItSearches) {
  cwgen::Options options;
  options.sampleRate = 8000;
  options.snrDb = 5;
  options.qrmOffsetHz = 300;
  options.crashesPerSecond = 2;
  const std::vector<float> clip = test::Clip("CQ CQ DE DL1ABC K", options);
  Built<ToneFinder> built = ToneFinder::Make(8000, 150, 3000);
  ASSERT_TRUE(built.ok());
  ToneFinder& finder = built.piece();
  double strongest = 0;
  EXPECT_EQ(AllocationsIn([&] {
              std::span<const float> rest(clip);
              while (!rest.empty()) {
                // The finder may take less than it is offered and returns how much it took; the
                // loop advances by that number and needs it to be above zero to end.
                rest = rest.subspan(finder.process(rest));
                if (finder.newSpectrum() && !finder.candidates().empty())
                  strongest = std::max(strongest, finder.candidates()[0].score);
              }
              finder.reset();
            }),
            0);
  // Proves that spectra were made and a tone was found, so the zero above covers a real search.
  EXPECT_GT(strongest, 5);
}

}  // namespace
}  // namespace sv::robust
