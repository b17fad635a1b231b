#include "skimmer/band_finder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "passband_rig.h"

namespace sv::skimmer {
namespace {

// The tones the finder lists at least as strong as a channel needs (6), spectrum by spectrum,
// from `fromSeconds` on.
std::vector<std::vector<double>> Found(const std::string& scene, double fromSeconds) {
  const cwscene::Rendering r = Render(scene);
  BandFinder finder(12000, 150, 5400, 3);
  std::vector<std::vector<double>> spectra;
  for (std::size_t i = 0; i < r.samples.size();) {
    i += finder.process(std::span(r.samples).subspan(i));
    if (!finder.newSpectrum() || static_cast<double>(i) < fromSeconds * 12000) continue;
    spectra.emplace_back();
    for (const robust::ToneFinder::Candidate& c : finder.candidates())
      if (c.score >= 6) spectra.back().push_back(c.hz);
  }
  return spectra;
}

// The share of the spectra that list a tone within 15 Hz of `hz`.
double ShareNear(const std::vector<std::vector<double>>& spectra, double hz) {
  const auto near = std::count_if(spectra.begin(), spectra.end(), [hz](const auto& tones) {
    return std::any_of(tones.begin(), tones.end(),
                       [hz](double t) { return std::abs(t - hz) < 15; });
  });
  return spectra.empty() ? 0 : static_cast<double>(near) / static_cast<double>(spectra.size());
}

// Around a weak station the stronger ones and their keying sidebands fill most of the bins: the
// noise level its score is taken over must not be theirs.
TEST(BandFinder, FindsAWeakStationBetweenStrongNeighbours) {
  const std::string scene = R"(rate 12000
seconds 20
seed 23
station pitch=1230 wpm=28 snr=15 start=1 text="VE9AA VE9AA" repeat
station pitch=1325 wpm=24 snr=2 start=1 text="CQ DE VY2ZM VY2ZM K" repeat
station pitch=1420 wpm=25 snr=12 start=1 text="KP2M KP2M" repeat
)";
  EXPECT_GE(ShareNear(Found(scene, 4), 1325), 0.5);
}

// On the skirts of the receiver's filter the noise falls away: the noise beside the skirt is
// no keying.
TEST(BandFinder, FindsNoToneOnTheSkirtsOfShapedNoise) {
  const std::string scene = "rate 12000\nseconds 30\nnoise shaped\nseed 3\n";
  const auto spectra = Found(scene, 2);
  for (double hz = 200; hz <= 3000; hz += 20) EXPECT_LE(ShareNear(spectra, hz), 0.02) << hz;
}


}  // namespace
}  // namespace sv::skimmer
