/*
 * Checks the two parts of frequency tracking: the measurement of how far the phase turns between
 * frames, and the choice of the next tuning from it. The first test feeds synthetic frame pairs
 * with a known turn and compares the settled result with a computed one. The second builds a
 * complete input for each case and checks the frequency returned, or that none is.
 */
#include "robust_cw/frequency_tracker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

namespace sv::robust {
namespace {

constexpr double kFramesPerSecond = 500;

TEST(PhaseSteps, MeasureATonesOffsetAgainstThatOfTheNoise) {
  // Marks of a tone 5 Hz off, and gaps whose frames turn by a small step of their own (noise
  // the channel filter correlates): the difference of the two is the tone's step.
  const double toneStep = 2 * std::numbers::pi * 5 / kFramesPerSecond * PhaseSteps::kFrames;
  const double noiseStep = 0.05;
  PhaseSteps steps;
  // Zero stands for nothing measured yet; the same value must come back after a reset.
  EXPECT_EQ(steps.step(), std::complex<double>{});
  for (int i = 0; i < 6000; ++i) {  // long enough for the means to settle
    const bool down = i % 2 == 0;
    const double step = down ? toneStep : noiseStep;
    const float amplitude = down ? 1.0f : 0.3f;
    steps.observe(std::polar(amplitude, static_cast<float>(step)), {amplitude, 0}, down);
  }
  // Each pair contributes the product of its amplitudes at the angle between them: 1 * 1 for the
  // marks, 0.3 * 0.3 = 0.09 for the gaps.
  const std::complex<double> expected = std::polar(1.0, toneStep) - std::polar(0.09, noiseStep);
  EXPECT_NEAR(std::abs(steps.step() - expected), 0, 0.01);
  steps.reset();
  EXPECT_EQ(steps.step(), std::complex<double>{});
}

TEST(NextTuning, FollowsTheLoopOrThePhaseStepsWithinItsRange) {
  const auto stepOf = [](double hz) {
    return std::polar(1.0, 2 * std::numbers::pi * hz / kFramesPerSecond * PhaseSteps::kFrames);
  };
  const auto input = [&](bool locked, double loopHz, double snr, double stepHz) {
    // An offset of 0 has to become an empty step here, because stepOf(0) gives 1, which would mean
    // a measured offset of zero.
    return TrackingInput{.tunedHz = 700,
                         .phaseLocked = locked,
                         .loopOffsetHz = loopHz,
                         .snr = snr,
                         .phaseStep = stepHz == 0 ? std::complex<double>{} : stepOf(stepHz),
                         .framesPerSecond = kFramesPerSecond,
                         .searchLowHz = 600,
                         .searchHighHz = 800,
                         .reachHz = 60,
                         .lowestHz = 150,
                         .highestHz = 3000};
  };
  const struct {
    const char* what;
    TrackingInput in;
    std::optional<double> hz;
  } cases[] = {
      {"the loop holds: half of what is left of its offset", input(true, 2, 1, 0), 701},
      {"a strong signal's phase steps: a tenth of their offset", input(false, 0, 10, 10), 701},
      {"a weak signal's steps are not trusted", input(false, 0, 3, 10), std::nullopt},
      {"no steps yet", input(false, 0, 10, 0), std::nullopt},
      {"no further than 60 Hz beyond the searched range", input(true, 400, 1, 0), 860},
  };
  // Worked through: 700 + 2 / 2 = 701 for the loop and 700 + 10 / 10 = 701 for the steps. In the
  // last case 700 + 400 / 2 = 900 is held to 800 + 60 = 860.
  for (const auto& c : cases) {
    const std::optional<double> hz = NextTuning(c.in);
    ASSERT_EQ(hz.has_value(), c.hz.has_value()) << c.what;
    if (hz) {
      EXPECT_NEAR(*hz, *c.hz, 1e-6) << c.what;
    }
  }
}

}  // namespace
}  // namespace sv::robust
