// The spot options of the headless skimmer, and the spot lines of a recording's heard calls.
#include "app/skim_spot_options.h"

#include "app/decode_command_line.h"

#include <gtest/gtest.h>

#include <sstream>

namespace sv {
namespace {

// The vector is taken by value because the fixed arguments are inserted in front of it; callers
// pass the spot options alone.
CommandLine Skim(std::vector<std::string> args) {
  args.insert(args.begin(), {"--skim", "band.wav", "--format", "spots"});
  return ParseCommandLine(args);
}

TEST(SkimSpotOptions, ReadsTheFiveOptions) {
  const CommandLine line = Skim({"--dial", "14025.5", "--mode", "lsb", "--cw-pitch", "700",
                                 "--own-call", "dl1abc/p", "--start", "2142"});
  EXPECT_EQ(line.error, "");
  EXPECT_EQ(line.skim.format, SkimFormat::Spots);
  // The call comes back in upper case, and the start time 2142 as minutes of the day: 21 * 60 + 42
  // = 1302.
  EXPECT_EQ(line.skim.spots.options,
            (SkimSpotOptions{14025.5, RigMode::LSB, 700, "DL1ABC/P", 1302}));
  // The defaults: CW, 600 Hz, NOCALL, 0000Z.
  EXPECT_EQ(Skim({"--dial", "7025"}).skim.spots.options, (SkimSpotOptions{7025, RigMode::CW, 600,
                                                                          "NOCALL", 0}));
}

TEST(SkimSpotOptions, RefusesWhatMakesNoSense) {
  // The wording is left open here: a case passes with some error that fits on one line. The times
  // show the accepted form, four digits below 2400 without a colon.
  const std::vector<std::vector<std::string>> bad = {
      {},  // --format spots without --dial
      {"--dial"},
      {"--dial", "--mode"},
      {"--dial", "14025x"},
      {"--dial", "nan"},
      {"--dial", "0"},
      {"--dial", "7025", "--mode", "am"},
      {"--dial", "7025", "--cw-pitch", "50"},
      {"--dial", "7025", "--own-call", "G4XYZ-1"},
      {"--dial", "7025", "--start", "2400"},
      {"--dial", "7025", "--start", "142"},
      {"--dial", "7025", "--start", "12:00"},
  };
  for (const auto& args : bad) {
    const CommandLine line = Skim(args);
    // back() on an empty vector is undefined, and the first case is empty, hence the guard.
    EXPECT_NE(line.error, "") << (args.empty() ? "" : args.back());
    EXPECT_EQ(line.error.find('\n'), std::string::npos);
  }
  // The five go with --format spots only, and with --skim only.
  EXPECT_NE(ParseCommandLine({"--skim", "band.wav", "--dial", "7025"}).error, "");
  EXPECT_NE(ParseCommandLine({"--decode", "band.wav", "--dial", "7025"}).error, "");
}

TEST(SkimSpotLines, TimedByTheRecordingAndHeldBackByTheRespotRule) {
  // The last number of each entry is its time in seconds into the recording, the two before it the
  // speed and the level. Speed and level are rounded for the line: 31.6 prints as 32 WPM and -2.4
  // as -2 dB.
  const std::vector<HeardCall> heard = {
      {900, "G4XYZ", CallContext::Plain, 25, 18, 12},
      {900, "G4XYZ", CallContext::Plain, 25, 18, 40},    // the same again: held back
      {900, "G4XYZ", CallContext::AfterCq, 25, 18, 70},  // now calling CQ: at once
      {1350, "K1ABC", CallContext::AfterDe, 31.6, -2.4, 125},
  };
  SkimSpotOptions options;
  options.dialKhz = 14025;
  // The last minute of the day makes the clock wrap: 12 s is still 2359Z, 70 s gives 0000Z and 125
  // s gives 0001Z.
  options.startMinute = 23 * 60 + 59;
  std::ostringstream out;
  PrintSkimSpots(heard, options, out);
  // In CW the spot lies at the dial plus the pitch less the 600 Hz default: 14025 + 0.9 - 0.6 =
  // 14025.3, and for 1350 Hz 14025.75, printed as 14025.8.
  EXPECT_EQ(out.str(),
            "DX de NOCALL-#:  14025.3  G4XYZ          CW    18 dB  25 WPM          2359Z\n"
            "DX de NOCALL-#:  14025.3  G4XYZ          CW    18 dB  25 WPM  CQ      0000Z\n"
            "DX de NOCALL-#:  14025.8  K1ABC          CW    -2 dB  32 WPM  DE      0001Z\n");
}

}  // namespace
}  // namespace sv
