#include <gtest/gtest.h>

#include "spots/rig_reading.h"

namespace sv {
namespace {

TEST(RfFrequency, FollowsTheModesSideband) {
  struct Case {
    RigMode mode;
    double pitchHz;
    std::optional<double> rigCwPitchHz;
    std::optional<double> expectedHz;
  };
  const Case cases[] = {
      // CW: a station at the CW pitch is on the dial; higher pitches lie above it.
      {RigMode::CW, 600, std::nullopt, 14025000},
      {RigMode::CW, 900, std::nullopt, 14025300},
      {RigMode::CW, 350, std::nullopt, 14024750},
      // The rig's own CW pitch wins over the setting.
      {RigMode::CW, 900, 700, 14025200},
      // CWR: the beat note on the other side.
      {RigMode::CWR, 900, std::nullopt, 14024700},
      {RigMode::CWR, 350, std::nullopt, 14025250},
      {RigMode::CWR, 900, 500, 14024600},
      // Sidebands: the dial is the suppressed carrier; the CW pitch plays no part.
      {RigMode::USB, 900, std::nullopt, 14025900},
      {RigMode::USB, 900, 700, 14025900},
      {RigMode::LSB, 900, std::nullopt, 14024100},
      {RigMode::LSB, 900, 700, 14024100},
      // Any other mode: the pitch says nothing of the RF frequency.
      {RigMode::Other, 900, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(RigModeName(c.mode)) + " " + std::to_string(c.pitchHz));
    const DialReading dial{14025000, c.mode, c.rigCwPitchHz};
    EXPECT_EQ(RfFrequencyHz(dial, c.pitchHz, 600), c.expectedHz);
  }
}

TEST(RfFrequency, ModeNamesOfHamlib) {
  EXPECT_EQ(RigModeFromName("CW"), RigMode::CW);
  EXPECT_EQ(RigModeFromName("CWR"), RigMode::CWR);
  EXPECT_EQ(RigModeFromName("USB"), RigMode::USB);
  EXPECT_EQ(RigModeFromName("PKTUSB"), RigMode::USB);
  EXPECT_EQ(RigModeFromName("LSB"), RigMode::LSB);
  EXPECT_EQ(RigModeFromName("PKTLSB"), RigMode::LSB);
  EXPECT_EQ(RigModeFromName("FM"), RigMode::Other);
  EXPECT_EQ(RigModeFromName(""), RigMode::Other);
}

}  // namespace
}  // namespace sv
