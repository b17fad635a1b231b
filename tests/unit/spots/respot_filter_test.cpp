#include "spots/respot_filter.h"

#include <gtest/gtest.h>

namespace sv {
namespace {

TEST(RespotFilter, SameStationSameFrequencyWaitsForTheRespotTime) {
  struct Hearing {
    const char* call;
    double khz;
    bool cq;
    double seconds;
    bool spotted;
  };
  const Hearing hearings[] = {
      {"G4XYZ", 14025.3, false, 0, true},
      {"G4XYZ", 14025.3, false, 30, false},   // heard again: no new spot
      {"G4XYZ", 14025.5, false, 60, false},   // 0.2 kHz off is the same frequency
      {"G4XYZ", 14025.6, false, 90, true},    // 0.3 kHz off is a new one
      {"K1ABC", 14025.3, false, 100, true},   // another station on the same frequency
      {"G4XYZ", 14025.3, true, 120, true},    // first CQ after a spot without: at once
      {"G4XYZ", 14025.3, true, 180, false},   // its next CQ waits again
      {"G4XYZ", 14025.3, false, 599, false},  // not yet ten minutes after the last spot
      {"G4XYZ", 14025.3, false, 720, true},   // ten minutes after the CQ spot
  };
  RespotFilter filter(600);
  for (const Hearing& h : hearings) {
    SCOPED_TRACE(std::string(h.call) + " at " + std::to_string(h.seconds));
    EXPECT_EQ(filter.admit(h.call, h.khz, h.cq, h.seconds), h.spotted);
  }
}

TEST(RespotFilter, ARespotTimeOfZeroSpotsEveryHearing) {
  RespotFilter filter(0);
  EXPECT_TRUE(filter.admit("G4XYZ", 14025.3, false, 0));
  EXPECT_TRUE(filter.admit("G4XYZ", 14025.3, false, 0));
}

TEST(RespotFilter, AStreamStartedAgainForgetsTheSpots) {
  RespotFilter filter(600);
  EXPECT_TRUE(filter.admit("G4XYZ", 14025.3, false, 300));
  EXPECT_TRUE(filter.admit("G4XYZ", 14025.3, false, 2));  // sample time back at the start
  EXPECT_FALSE(filter.admit("G4XYZ", 14025.3, false, 3));
}

TEST(RespotFilter, ResetForgetsTheSpots) {
  RespotFilter filter(600);
  EXPECT_TRUE(filter.admit("G4XYZ", 14025.3, false, 0));
  filter.reset();
  EXPECT_TRUE(filter.admit("G4XYZ", 14025.3, false, 1));
}

}  // namespace
}  // namespace sv
