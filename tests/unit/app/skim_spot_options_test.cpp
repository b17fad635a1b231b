// The spot options of the headless skimmer, and the spot lines of a recording's heard calls.
#include "app/skim_spot_options.h"

#include <gtest/gtest.h>

#include <sstream>

namespace sv {
namespace {

// Reads every argument through TakeSkimSpotOption; the first error, or "" and the request.
std::pair<std::string, SkimSpotRequest> Parse(const std::vector<std::string>& args) {
  SkimSpotRequest request;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::optional<std::string> taken = TakeSkimSpotOption(args, i, request);
    if (!taken) return {"not ours: " + args[i], request};
    if (!taken->empty()) return {*taken, request};
  }
  return {"", request};
}

TEST(SkimSpotOptions, ReadsTheFiveOptions) {
  const auto [error, request] = Parse({"--dial", "14025.5", "--mode", "lsb", "--cw-pitch", "700",
                                       "--own-call", "dl1abc/p", "--start", "2142"});
  EXPECT_EQ(error, "");
  EXPECT_EQ(request.options, (SkimSpotOptions{14025.5, RigMode::LSB, 700, "DL1ABC/P", 1302}));
  EXPECT_TRUE(request.dialGiven);
  EXPECT_EQ(CheckSkimSpotOptions(request, true), "");
  EXPECT_NE(CheckSkimSpotOptions(request, false), "");
}

TEST(SkimSpotOptions, RefusesWhatMakesNoSense) {
  const std::vector<std::vector<std::string>> bad = {
      {"--dial"},          {"--dial", "--mode"}, {"--dial", "14025x"},
      {"--dial", "nan"},   {"--dial", "0"},      {"--mode", "am"},
      {"--mode", "CW"},    {"--cw-pitch", "50"}, {"--own-call", "G4XYZ-1"},
      {"--start", "2400"}, {"--start", "142"},   {"--start", "12:00"},
  };
  for (const auto& args : bad) {
    const auto [error, request] = Parse(args);
    EXPECT_NE(error, "") << args[0];
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
  EXPECT_EQ(Parse({"--band", "300-900"}).first, "not ours: --band");
  EXPECT_NE(CheckSkimSpotOptions(SkimSpotRequest{}, true), "");  // --format spots without --dial
  EXPECT_EQ(CheckSkimSpotOptions(SkimSpotRequest{}, false), "");
}

TEST(SkimSpotLines, TimedByTheRecordingAndHeldBackByTheRespotRule) {
  const std::vector<HeardCall> heard = {
      {900, "G4XYZ", CallContext::Plain, 25, 18, 12},
      {900, "G4XYZ", CallContext::Plain, 25, 18, 40},    // the same again: held back
      {900, "G4XYZ", CallContext::AfterCq, 25, 18, 70},  // now calling CQ: at once
      {1350, "K1ABC", CallContext::AfterDe, 31.6, -2.4, 125},
  };
  SkimSpotOptions options;
  options.dialKhz = 14025;
  options.startMinute = 23 * 60 + 59;
  std::ostringstream out;
  PrintSkimSpots(heard, options, out);
  EXPECT_EQ(out.str(),
            "DX de NOCALL-#:  14025.3  G4XYZ          CW    18 dB  25 WPM          2359Z\n"
            "DX de NOCALL-#:  14025.3  G4XYZ          CW    18 dB  25 WPM  CQ      0000Z\n"
            "DX de NOCALL-#:  14025.8  K1ABC          CW    -2 dB  32 WPM  DE      0001Z\n");
}

}  // namespace
}  // namespace sv
