/*
 * Checks the search for keyed tones on synthetic audio at 8000 Hz, with no receiver or decoder
 * involved. Helpers make keyed text, noise and steady carriers, and a feeding loop passes the
 * samples to a finder and runs a check after each new spectrum. The tests then compare the
 * candidates' pitches, order and scores with one score limit: stations must lie above it, while
 * noise, carriers and level steps must stay below. The noise has a fixed seed, so a run can be
 * repeated exactly.
 */
#include "robust_cw/tone_finder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "clip_rig.h"
#include "cwgen/gaussian_source.h"

namespace sv::robust {
namespace {

constexpr int kRate = 8000;
// The dividing line for the whole suite: a real station must score above it and everything else
// below. Moving it loosens one kind of test while tightening the other.
constexpr double kAcquireScore = 5;

ToneFinder Make(double lowHz = 150, double highHz = 3000, std::size_t most = 64) {
  Built<ToneFinder> built = ToneFinder::Make(kRate, lowHz, highHz, most);
  EXPECT_TRUE(built.ok()) << built.error();
  return std::move(built).take();
}

// The default infinite signal-to-noise ratio asks for a tone without noise of its own, so several
// can be summed over one common noise floor.
std::vector<float> KeyedTone(const char* text, double hz, double levelDbfs, std::uint32_t seed,
                             double snrDb = std::numeric_limits<double>::infinity()) {
  cwgen::Options options;
  options.sampleRate = kRate;
  options.pitchHz = hz;
  options.levelDbfs = levelDbfs;
  options.snrDb = snrDb;
  options.wpm = 22;
  options.seed = seed;
  return test::Clip(text, options);
}

// White Gaussian noise of the given RMS level, and on it a steady carrier when amplitude > 0.
std::vector<float> CarrierInNoise(double seconds, double noiseRms, double carrierHz,
                                  double amplitude) {
  // The fixed seed gives each call the same noise sequence, so cases differ only in level, length
  // and carrier.
  cwgen::GaussianSource gauss(11);
  std::vector<float> x(static_cast<std::size_t>(seconds * kRate));
  for (std::size_t n = 0; n < x.size(); ++n) {
    x[n] = static_cast<float>(noiseRms * gauss.Next() +
                              amplitude * std::sin(2 * std::numbers::pi * carrierHz * n / kRate));
  }
  return x;
}

// Feeds the finder and calls `onSpectrum` after each spectrum it takes in.
template <class OnSpectrum>
void Feed(ToneFinder& finder, std::span<const float> samples, OnSpectrum onSpectrum) {
  while (!samples.empty()) {
    // process() returns how many samples it used, and the rest is offered again. The loop ends
    // only because each call uses some, and asking after each call lets the callback see the state
    // right after that spectrum.
    samples = samples.subspan(finder.process(samples));
    if (finder.newSpectrum()) onSpectrum();
  }
}

TEST(ToneFinder, RefusesWhatItCannotSearch) {
  EXPECT_EQ(ToneFinder::Make(3999, 150, 3000).error(),
            "working rate must be between 4000 and 384000 Hz");
  // 4100 Hz lies above half the 8000 Hz rate, which is 4000 Hz. The later cases cover a band
  // ending exactly there, reversed limits and room for no candidates.
  EXPECT_FALSE(ToneFinder::Make(kRate, 150, 4100).ok());
  EXPECT_FALSE(ToneFinder::Make(kRate, 3990, 4000).ok());
  EXPECT_FALSE(ToneFinder::Make(kRate, 700, 600).ok());
  EXPECT_FALSE(ToneFinder::Make(kRate, 150, 3000, 0).ok());
  EXPECT_TRUE(ToneFinder::Make(48000, 150, 0.45 * 48000).ok());
}

TEST(ToneFinder, FindsEveryKeyedToneAndRanksThemByStrength) {
  // Listed from strongest to weakest, 6 dB apart, but not in order of pitch, so the index of a
  // station is also the rank expected of it.
  const struct {
    double hz, levelDbfs;
    const char* text;
  } stations[] = {{1500, -18, "CQ CQ DE DL1ABC DL1ABC K"},
                  {520, -24, "TEST DE K1XYZ K1XYZ TEST"},
                  {910, -30, "QRZ QRZ DE G4ABC G4ABC K"}};
  std::vector<float> band = CarrierInNoise(8, 0.003, 0, 0);
  std::uint32_t seed = 1;
  for (const auto& s : stations) {
    const std::vector<float> tone = KeyedTone(s.text, s.hz, s.levelDbfs, ++seed);
    // The shorter length bounds the sum, since a clip's length depends on its text and need not
    // match the 8 seconds of noise.
    for (std::size_t n = 0; n < std::min(band.size(), tone.size()); ++n) band[n] += tone[n];
  }
  ToneFinder finder = Make();
  Feed(finder, band, [] {});
  const std::span<const ToneFinder::Candidate> found = finder.candidates();
  ASSERT_GE(found.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(found[i].hz, stations[i].hz, 0.5 * finder.binHz()) << "rank " << i;
    EXPECT_GT(found[i].score, kAcquireScore) << "rank " << i;
  }
  for (std::size_t i = 1; i < found.size(); ++i) EXPECT_GE(found[i - 1].score, found[i].score);
  // Weaker candidates may follow the three stations, as long as their scores stay under the limit.
  for (std::size_t i = 3; i < found.size(); ++i)
    EXPECT_LT(found[i].score, kAcquireScore) << found[i].hz << " Hz is no station";

  // With room for two, the weakest station at 910 Hz must be the one dropped, leaving 520 Hz
  // second.
  ToneFinder few = Make(150, 3000, 2);
  Feed(few, band, [] {});
  ASSERT_EQ(few.candidates().size(), 2u);
  EXPECT_NEAR(few.candidates()[1].hz, 520, 0.5 * few.binHz());
}

TEST(ToneFinder, FindsAToneAtTheEdgeOfItsBand) {
  const std::vector<float> tone = KeyedTone("CQ DE DL1ABC K", 1000, -20, 3, 10);
  // The tone sits exactly on the lower limit, so its peak has to be found without relying on bins
  // inside the band on both sides.
  ToneFinder finder = Make(1000, 1500);
  Feed(finder, tone, [] {});
  ASSERT_FALSE(finder.candidates().empty());
  EXPECT_NEAR(finder.candidates()[0].hz, 1000, 0.5 * finder.binHz());
}

TEST(ToneFinder, ASteadyCarrierOrNoiseAloneIsNoCandidate) {
  const struct {
    const char* what;
    double carrierAmplitude;
  } cases[] = {{"noise alone", 0}, {"a carrier 20 dB over the noise", 0.1}};
  for (const auto& c : cases) {
    ToneFinder finder = Make();
    int checked = 0;
    Feed(finder, CarrierInNoise(10, 0.01, 1100, c.carrierAmplitude), [&] {
      // Scores from the first seven spectra are not judged; the check starts with the eighth.
      if (finder.spectra() < 8) return;
      ++checked;
      for (const ToneFinder::Candidate& candidate : finder.candidates())
        ASSERT_LT(candidate.score, kAcquireScore) << c.what << " at " << candidate.hz << " Hz";
    });
    // Guards against an empty pass: without enough spectra the score check above would hardly have
    // run.
    EXPECT_GT(checked, 100) << c.what;
  }
}

// A static crash lifts the whole band for a spectrum or two: those are left out. A floor that
// rises and stays is the new noise: after a few spectra left out, they are taken in again.
TEST(ToneFinder, LeavesOutACrashButNotALastingRiseOfTheFloor) {
  const struct {
    const char* what;
    double riseSeconds;
    int fewestLeftOut, mostLeftOut;
  } cases[] = {{"a crash of 20 ms", 0.02, 1, 2}, {"a floor 20 dB up for 4 s", 4, 3, 40}};
  for (const auto& c : cases) {
    ToneFinder finder = Make();
    std::vector<float> x = CarrierInNoise(2 + c.riseSeconds + 2, 0.01, 0, 0);
    const auto from = static_cast<std::size_t>(2 * kRate);
    const auto to = from + static_cast<std::size_t>(c.riseSeconds * kRate);
    for (std::size_t n = from; n < to; ++n) x[n] *= 10;
    const std::span<const float> all(x);
    Feed(finder, all.first(from), [] {});
    // Steady noise must lose no spectrum, so the count equals the whole blocks in the first two
    // seconds. This also confirms the block arithmetic used for the count below.
    ASSERT_EQ(finder.spectra(), static_cast<int>(from) / finder.spectrumSize()) << c.what;
    Feed(finder, all.subspan(from), [] {});
    // Whole blocks in the clip minus spectra taken in gives the number left out, over both feeds
    // together.
    const int leftOut = static_cast<int>(x.size()) / finder.spectrumSize() - finder.spectra();
    EXPECT_GE(leftOut, c.fewestLeftOut) << c.what;
    EXPECT_LE(leftOut, c.mostLeftOut) << c.what;
  }
}

// The receiver's audio comes back, or the volume is turned up: the noise steps up over the
// whole band at once. For a moment every bin's power spread over the last seconds spans both
// levels, which is no keying.
TEST(ToneFinder, NoiseThatStepsUpIsNoCandidate) {
  for (const double stepDb : {10.0, 20.0, 40.0}) {
    ToneFinder finder = Make();
    std::vector<float> noise = CarrierInNoise(14, 0.01, 0, 0);
    const std::size_t step = 4 * kRate;
    // Only the first four seconds are turned down, so each case ends at the same level. For 20 dB
    // the factor is 0.1, and the noise goes from 0.001 to 0.01 RMS.
    for (std::size_t n = 0; n < step; ++n)
      noise[n] *= static_cast<float>(std::pow(10.0, -stepDb / 20));
    double strongest = 0;
    std::vector<double> rises;
    Feed(finder, noise, [&] {
      // A value of 1 means no rise. The figure is a power ratio, so a 20 dB step should give about
      // 100.
      if (finder.noiseRise() != 1) rises.push_back(finder.noiseRise());
      if (finder.spectra() < 8) return;
      for (const ToneFinder::Candidate& candidate : finder.candidates())
        strongest = std::max(strongest, candidate.score);
    });
    EXPECT_LT(strongest, kAcquireScore) << "a step of " << stepDb << " dB";
    // The rise is told once, for the decoder to raise the levels it learnt with it.
    ASSERT_EQ(rises.size(), 1u) << "a step of " << stepDb << " dB";
    EXPECT_NEAR(10 * std::log10(rises[0]), stepDb, 1.5);
  }
}

TEST(ToneFinder, ResetForgetsTheTones) {
  ToneFinder finder = Make();
  Feed(finder, KeyedTone("CQ DE DL1ABC K", 700, -20, 3, 10), [] {});
  // There must be something to forget, or the empty list after the reset would prove nothing.
  ASSERT_FALSE(finder.candidates().empty());
  finder.reset();
  EXPECT_TRUE(finder.candidates().empty());
  EXPECT_EQ(finder.spectra(), 0);
  EXPECT_EQ(finder.best(150, 3000).score, 0);
  EXPECT_EQ(finder.scoreAt(700), 0);
}

}  // namespace
}  // namespace sv::robust
