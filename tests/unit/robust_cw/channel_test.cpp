/*
 * Feeds the channel synthetic tones, impulses and constants and measures the complex frames that
 * come out. Make builds a tuned channel, Filter pushes samples through it block by block, and
 * LevelAt reads the strength of one frequency from the frames. On these rest the checks of frame
 * rate, gain, delay, mirror rejection and filter bands. The later tests compare two runs frame by
 * frame, to show that retuning, switching filters, block size and reset leave no unwanted trace.
 */
#include "robust_cw/channel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <utility>
#include <vector>

namespace sv::robust {
namespace {

using Frames = std::vector<std::complex<float>>;

Channel Make(int workingRate, double tunedHz, ChannelFilter filter = ChannelFilter::kWide) {
  Built<Channel> built = Channel::Make(workingRate);
  EXPECT_TRUE(built.ok()) << built.error();
  Channel channel = std::move(built).take();
  channel.retune(tunedHz);
  channel.setFilter(filter);
  return channel;
}

// The phase counts from the first sample of the vector, so a signal that must run on over several
// Filter calls has to be cut from one tone, not made in pieces.
std::vector<float> Tone(double hz, double amplitude, int rate, double seconds, double phase = 0) {
  std::vector<float> x(static_cast<std::size_t>(seconds * rate));
  for (std::size_t n = 0; n < x.size(); ++n)
    x[n] = static_cast<float>(amplitude * std::cos(2 * std::numbers::pi * hz * n / rate + phase));
  return x;
}

// The channel keeps its state between calls, so filtering two halves in turn continues one signal.
// The buffer holds the frames of one block and is reused; process says how many it wrote, and
// those alone are appended, often none for a block shorter than a frame.
Frames Filter(Channel& channel, const std::vector<float>& working, std::size_t block = 480) {
  Frames frames, buffer(channel.frameCapacity(block));
  for (std::size_t i = 0; i < working.size(); i += block) {
    const std::size_t n = std::min(block, working.size() - i);
    const std::size_t made = channel.process({working.data() + i, n}, buffer);
    frames.insert(frames.end(), buffer.begin(), buffer.begin() + made);
  }
  return frames;
}

// The amplitude of the frames' part at `hz` from the tuning, over their second half (the
// filters settled).
double LevelAt(const Frames& frames, double hz, double frameRate) {
  // Turning the frames back by `hz` makes the wanted part stand still and add up, while other
  // parts rotate and cancel. Over 2 s at 500 frames a second, the second half is 500 frames;
  // measured at -20 Hz, a tone at +20 Hz turns 40 whole times and sums to nothing.
  std::complex<double> sum;
  const std::size_t from = frames.size() / 2;
  for (std::size_t k = from; k < frames.size(); ++k)
    sum += std::complex<double>(frames[k]) *
           std::polar(1.0, -2 * std::numbers::pi * hz * static_cast<double>(k) / frameRate);
  return std::abs(sum) / static_cast<double>(frames.size() - from);
}

// For amplitudes, not powers: a ratio of 0.1 gives -20 dB.
double Db(double ratio) {
  return 20 * std::log10(ratio);
}

// Both limits are themselves allowed: 4000 and 384000 pass, one hertz beyond either is refused.
TEST(Channel, RefusesAWorkingRateOutsideItsRange) {
  EXPECT_EQ(Channel::Make(3999).error(), "working rate must be between 4000 and 384000 Hz");
  EXPECT_EQ(Channel::Make(384001).error(), "working rate must be between 4000 and 384000 Hz");
  EXPECT_TRUE(Channel::Make(384000).ok());
  EXPECT_TRUE(Channel::Make(4000).ok());
}

// A frame takes a whole number of working samples, so the frame rate is exactly 500 where the rate
// divides evenly, 8000 / 16 or 48000 / 96, and merely close to it elsewhere.
TEST(Channel, TakesAboutFiveHundredFramesASecondAtEveryRate) {
  for (const int rate : {8000, 11025, 16000, 44100, 48000, 192000}) {
    const Channel channel = Make(rate, 700);
    EXPECT_NEAR(channel.frameRate(), 500, 50) << rate;
    EXPECT_DOUBLE_EQ(channel.frameRate(), static_cast<double>(rate) / channel.workingPerFrame());
    const std::vector<float> second(rate, 0.0f);
    Channel running = Make(rate, 700);
    // The integer division rounds down, as the channel does: samples that do not fill a frame give
    // none.
    EXPECT_EQ(Filter(running, second).size(), rate / channel.workingPerFrame()) << rate;
  }
  EXPECT_DOUBLE_EQ(Make(8000, 700).frameRate(), 500);
  EXPECT_DOUBLE_EQ(Make(48000, 700).frameRate(), 500);
}

TEST(Channel, DcThroughEitherFilterComesOutAtUnityGain) {
  for (const int rate : {8000, 48000}) {
    for (const ChannelFilter filter : {ChannelFilter::kWide, ChannelFilter::kNarrow}) {
      // Tuned to 0 Hz the mixer leaves the input as it is, so 0.5 comes out as 0.5. A real tone
      // elsewhere comes out at half its amplitude, because its other half lies at the mirror
      // frequency.
      Channel channel = Make(rate, 0, filter);
      const Frames frames = Filter(channel, std::vector<float>(rate, 0.5f));
      EXPECT_NEAR(frames.back().real(), 0.5, 1e-4) << rate;
      EXPECT_NEAR(frames.back().imag(), 0, 1e-6) << rate;
    }
  }
}

TEST(Channel, AnImpulsePeaksAtTheDelayOfTheFilterInUse) {
  for (const int rate : {8000, 48000}) {
    for (const ChannelFilter filter : {ChannelFilter::kWide, ChannelFilter::kNarrow}) {
      Channel channel = Make(rate, 0, filter);
      const int perFrame = channel.workingPerFrame();
      const auto delay = static_cast<int>(channel.delayWorking());
      // The delay must be a whole number of working samples, or the impulse could not be placed to
      // peak exactly on a frame.
      ASSERT_EQ(channel.delayWorking(), delay);
      // The impulse placed so that its delayed peak falls on the sample frame 100 is taken at.
      const int peakFrame = 100;
      std::vector<float> working(static_cast<std::size_t>(200 * perFrame), 0.0f);
      // At 8000 Hz a frame is 16 samples, so the impulse goes in at 1600 less the delay. The delay
      // must not exceed peakFrame * perFrame, or the index would wrap around.
      working[static_cast<std::size_t>(peakFrame * perFrame - delay)] = 1;
      const Frames frames = Filter(channel, working);
      const auto peak = std::max_element(frames.begin(), frames.end(),
                                         [](auto a, auto b) { return std::abs(a) < std::abs(b); });
      EXPECT_EQ(peak - frames.begin(), peakFrame) << rate;
      EXPECT_NEAR(std::abs(frames[peakFrame - 1]), std::abs(frames[peakFrame + 1]),
                  1e-3 * std::abs(frames[peakFrame]))
          << rate << ": the response is symmetric about the peak";
      EXPECT_NEAR(channel.delayFrames(), static_cast<double>(delay) / perFrame, 1e-12);
    }
  }
  // The narrow filter is longer, so it delays more.
  const Channel channel = Make(8000, 0);
  EXPECT_GT(channel.delayWorking(ChannelFilter::kNarrow),
            channel.delayWorking(ChannelFilter::kWide));
}

TEST(Channel, PassesAToneAboveTheTuningAndRejectsItsMirror) {
  // A quadrature part out of step with the in-phase part would let a tone at +f in at -f too,
  // worst at low working rates.
  const struct {
    int rate;
    double tunedHz, offsetHz;
  } cases[] = {{8000, 700, 20}, {8000, 3000, -35}, {11025, 613, 40}, {48000, 1200, 15}};
  for (const auto& c : cases) {
    // Several starting phases, so that an error between the two parts cannot hide behind one lucky
    // phase.
    for (const double phase : {0.0, 1.1, 2.3}) {
      Channel channel = Make(c.rate, c.tunedHz);
      const Frames frames = Filter(channel, Tone(c.tunedHz + c.offsetHz, 0.4, c.rate, 2, phase));
      // A cosine of amplitude 0.4 has 0.2 on each side of zero frequency, and the channel passes
      // one side.
      EXPECT_NEAR(LevelAt(frames, c.offsetHz, channel.frameRate()), 0.2, 0.005)
          << c.rate << " Hz, " << c.offsetHz << " Hz off, phase " << phase;
      // 45 dB below 0.2 is an amplitude of about 0.0011.
      EXPECT_LT(Db(LevelAt(frames, -c.offsetHz, channel.frameRate()) / 0.2), -45)
          << c.rate << " Hz, " << c.offsetHz << " Hz off, phase " << phase;
    }
  }
}

TEST(Channel, EachFilterPassesItsBandAndStopsBeyondIt) {
  // Offsets in the passband may lose up to 1 dB; those in the stopband must be at least 65 dB
  // down, with -200 serving as a floor far below.
  const struct {
    ChannelFilter filter;
    double offsetHz;
    double lowestDb, highestDb;
  } cases[] = {
      {ChannelFilter::kWide, 0, -0.1, 0.1},
      {ChannelFilter::kWide, 55, -1, 0.1},
      {ChannelFilter::kWide, -55, -1, 0.1},
      {ChannelFilter::kWide, 125, -200, -65},
      {ChannelFilter::kNarrow, 20, -1, 0.1},
      {ChannelFilter::kNarrow, 75, -200, -65},
      {ChannelFilter::kNarrow, -75, -200, -65},
      {ChannelFilter::kWide, 400, -200, -65},
      // Folds onto the tuning after the coarse stage unless that stops it.
      {ChannelFilter::kWide, 1990, -200, -65},
      {ChannelFilter::kWide, -2010, -200, -65},
  };
  for (const int rate : {8000, 48000}) {
    for (const auto& c : cases) {
      const double tunedHz = 2500;
      Channel channel = Make(rate, tunedHz, c.filter);
      const Frames frames = Filter(channel, Tone(tunedHz + c.offsetHz, 0.4, rate, 2));
      // Frames come at 500 a second, so an offset beyond 250 Hz shows up folded. 1990 and -2010 Hz
      // both appear at -10 Hz, inside the passband, and 400 Hz at -100 Hz; the level is measured
      // where the leak would land.
      const double db =
          Db(LevelAt(frames, std::remainder(c.offsetHz, channel.frameRate()), channel.frameRate()) /
             0.2);
      EXPECT_GE(db, c.lowestDb) << rate << " Hz, " << c.offsetHz << " Hz off";
      EXPECT_LE(db, c.highestDb) << rate << " Hz, " << c.offsetHz << " Hz off";
    }
  }
}

TEST(Channel, ARetuneLeavesTheFramesRunningOn) {
  // Filters set back to empty would drop the level to nothing and let it rise again.
  for (const ChannelFilter filter : {ChannelFilter::kWide, ChannelFilter::kNarrow}) {
    // The tone lies 10 Hz from the first tuning and exactly on the second, inside either filter's
    // band, so the level should be 0.2 before and after.
    Channel channel = Make(8000, 1010, filter);
    const std::vector<float> tone = Tone(1000, 0.4, 8000, 2);
    const std::size_t half = tone.size() / 2;
    Frames frames = Filter(channel, {tone.begin(), tone.begin() + half});
    channel.retune(1000);
    const Frames after = Filter(channel, {tone.begin() + half, tone.end()});
    frames.insert(frames.end(), after.begin(), after.end());
    // The retune falls at frame 500. Starting at frame 200, or 0.4 s, skips the filters' first
    // filling but covers the change itself.
    for (std::size_t k = 200; k < frames.size(); ++k)
      ASSERT_NEAR(std::abs(frames[k]), 0.2, 0.01) << "frame " << k;
  }
}

TEST(Channel, TheFilterTakenIntoUseCarriesOnAsIfItHadRunAllAlong) {
  // Taken into use empty, it would give nothing for twice its delay: a hole in a mark that
  // reads a dash as two dots. A keyed tone, the switch in the middle of a mark.
  for (const auto& [from, to] : {std::pair{ChannelFilter::kWide, ChannelFilter::kNarrow},
                                std::pair{ChannelFilter::kNarrow, ChannelFilter::kWide}}) {
    std::vector<float> keyed = Tone(1000, 0.4, 8000, 1);
    // Keys the tone on and off every 1200 samples, 150 ms. The second mark runs from 2400 to 3600,
    // so the switch at 2880 comes 60 ms into it, on a whole frame (180 x 16).
    for (std::size_t n = 0; n < keyed.size(); ++n)
      if ((n / 1200) % 2 == 1) keyed[n] = 0;
    const std::size_t switchAt = 2400 + 480;
    Channel channel = Make(8000, 1000, from);
    // Uses the target filter from the first sample, so its frames are what the switched channel
    // must deliver from the switch on. The comparison is exact: both channels have had the same
    // input and tuning, and nothing but the filter in use differed.
    Channel reference = Make(8000, 1000, to);
    Filter(channel, {keyed.begin(), keyed.begin() + switchAt});
    Filter(reference, {keyed.begin(), keyed.begin() + switchAt});
    channel.setFilter(to);
    const Frames frames = Filter(channel, {keyed.begin() + switchAt, keyed.end()});
    const Frames expected = Filter(reference, {keyed.begin() + switchAt, keyed.end()});
    ASSERT_EQ(frames.size(), expected.size());
    for (std::size_t k = 0; k < frames.size(); ++k)
      ASSERT_EQ(frames[k], expected[k]) << "frame " << k << " after the switch";
  }
}

TEST(Channel, TheBlockSizeDoesNotChangeTheFrames) {
  const std::vector<float> tone = Tone(1234, 0.4, 48000, 1);
  Channel whole = Make(48000, 1220);
  // The whole second in one call serves as the reference. With 96 samples to a frame, blocks of 1
  // and 7 mostly give no frame and 5000 gives about 52, so frames begin and end at many places
  // within the blocks, yet must agree bit for bit.
  const Frames reference = Filter(whole, tone, tone.size());
  for (const std::size_t block :
       {std::size_t{1}, std::size_t{7}, std::size_t{512}, std::size_t{5000}}) {
    Channel channel = Make(48000, 1220);
    const Frames frames = Filter(channel, tone, block);
    ASSERT_EQ(frames.size(), reference.size()) << block;
    for (std::size_t k = 0; k < frames.size(); ++k)
      ASSERT_EQ(frames[k], reference[k]) << block << ", frame " << k;
  }
}

TEST(Channel, ResetForgetsTheSignalButKeepsTheTuning) {
  const std::vector<float> tone = Tone(900, 0.4, 8000, 0.5);
  Channel channel = Make(8000, 880, ChannelFilter::kNarrow);
  const Frames first = Filter(channel, tone);
  // A louder tone at another pitch fills the filters with something that would disturb the next
  // run if the reset left any of it behind.
  Filter(channel, Tone(1500, 0.9, 8000, 0.3));
  channel.reset();
  EXPECT_EQ(channel.tunedHz(), 880);
  EXPECT_EQ(channel.filter(), ChannelFilter::kNarrow);
  const Frames again = Filter(channel, tone);
  ASSERT_EQ(again.size(), first.size());
  for (std::size_t k = 0; k < first.size(); ++k) {
    // Real and imaginary parts are compared separately, so the mixer must start again from the
    // same phase as well; magnitudes alone would not show a turned one.
    ASSERT_NEAR(again[k].real(), first[k].real(), 1e-6) << k;
    ASSERT_NEAR(again[k].imag(), first[k].imag(), 1e-6) << k;
  }
}

}  // namespace
}  // namespace sv::robust
