/*
 * Checks how ParseCommandLine turns the arguments of a spectrum request into a CommandLine, and
 * which single error line it gives for arguments it refuses. Accepted arguments are compared with
 * a complete expected request, built from the defaults plus one edit, so an option that disturbs
 * another field fails too. Refused arguments are compared by their exact message. The last test
 * looks for the same options, ranges and defaults in the usage text, so a changed limit or default
 * has to be changed in the tables here as well.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/decode_command_line.h"

namespace sv {
namespace {

// Brackets each argument so that its borders and empty values stay visible in a failure trace:
// "--png" and "" give "[--png] []".
std::string Joined(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& arg : args) text += (text.empty() ? "" : " ") + ("[" + arg + "]");
  return text;
}

// A spectrum request of "a.wav" into "s.csv" with whatever `edit` changes.
CommandLine Spectrum(const std::function<void(SpectrumRequest&)>& edit = {}) {
  CommandLine line;
  line.command = Command::Spectrum;
  line.spectrum.file = "a.wav";
  line.spectrum.csvPath = "s.csv";
  // A default-constructed std::function holds nothing and throws when called, so the case without
  // changes has to skip it.
  if (edit) edit(line.spectrum);
  return line;
}

TEST(SpectrumCommandLine, ReadsEachOptionIntoTheRequest) {
  // The shortest complete request: an input and one output. Each case appends its options to it,
  // so the expected value always has both file names set.
  const std::vector<std::string> base{"--spectrum", "a.wav", "--csv", "s.csv"};
  // Values at the edges are accepted: 64 and 16384 samples, and -60 and 60 for the reference. When
  // an option is repeated, the later value wins.
  const struct {
    std::vector<std::string> more;
    CommandLine expected;
  } cases[] = {
      // The window's start-up values when nothing is given.
      {{}, Spectrum()},
      {{"--png", "p.png"}, Spectrum([](auto& r) { r.pngPath = "p.png"; })},
      {{"--samples", "64"}, Spectrum([](auto& r) { r.settings.samples = 64; })},
      {{"--samples", "16384"}, Spectrum([](auto& r) { r.settings.samples = 16384; })},
      {{"--rate", "11025", "--fmax", "5512.5"}, Spectrum([](auto& r) {
         // Half of 11025 is 5512.5, so this upper frequency sits exactly on the limit and is still
         // allowed. It also shows that fractions of a hertz are kept.
         r.settings.rate = 11025;
         r.settings.fMaxHz = 5512.5;
       })},
      {{"--mode", "normal"}, Spectrum()},
      {{"--mode", "maxhold"}, Spectrum([](auto& r) { r.settings.mode = TraceMode::MaxHold; })},
      {{"--mode", "average"}, Spectrum([](auto& r) { r.settings.mode = TraceMode::Average; })},
      {{"--fmin", "500.5", "--fmax", "24000"}, Spectrum([](auto& r) {
         // 24000 is half of the default rate of 48000, again exactly on the limit.
         r.settings.fMinHz = 500.5;
         r.settings.fMaxHz = 24000;
       })},
      {{"--ref", "-60"}, Spectrum([](auto& r) { r.settings.refDb = -60; })},
      {{"--ref", "60"}, Spectrum([](auto& r) { r.settings.refDb = 60; })},
      {{"--dbdiv", "2"}, Spectrum([](auto& r) { r.settings.dbPerDiv = 2; })},
      {{"--mode", "average", "--mode", "maxhold"},
       Spectrum([](auto& r) { r.settings.mode = TraceMode::MaxHold; })},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = base;
    args.insert(args.end(), c.more.begin(), c.more.end());
    SCOPED_TRACE(Joined(args));
    // The whole structure is compared below, so the command and the fields a case does not name
    // must match as well.
    const CommandLine line = ParseCommandLine(args);
    EXPECT_EQ(line.error, "");
    EXPECT_TRUE(line == c.expected);
  }
  // A picture alone is enough.
  const CommandLine picture = ParseCommandLine({"--png", "p.png", "--spectrum", "a.wav"});
  // The output option comes before --spectrum here, so the order of the options does not matter.
  // The CSV path stays empty, which stands for no table.
  EXPECT_EQ(picture.error, "");
  EXPECT_EQ(picture.spectrum.pngPath, "p.png");
  EXPECT_EQ(picture.spectrum.csvPath, "");
}

// Limits are checked against the final request, defaults included. With --rate 5512 the default
// --fmax of 3000 is refused because half the rate is 2756, although the user never gave --fmax;
// --fmin 3000 fails against the same default, since equal limits are refused too.
TEST(SpectrumCommandLine, RefusesWhatTheWindowWouldNotTakeWithOneLine) {
  // Two different messages cover --samples: 32 and 32768 fall outside 64 to 16384 and get the
  // range message, while 4000 is inside the range but not in the list and gets the list of sizes.
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"--spectrum", "a.wav"}, "--spectrum needs --csv FILE, --png FILE or both"},
      {{"--spectrum", "a.wav", "--csv", "s.csv", "--samples", "4000"},
       "--samples takes one of 64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384, not 4000"},
      {{"--spectrum", "a.wav", "--csv", "s.csv", "--samples", "32"},
       "--samples takes a whole number from 64 to 16384, not '32'"},
      {{"--spectrum", "a.wav", "--csv", "s.csv", "--samples", "32768"},
       "--samples takes a whole number from 64 to 16384, not '32768'"},
      {{"--spectrum", "a.wav", "--csv", "s.csv", "--mode", "peak"},
       "--mode takes one of normal|maxhold|average, not 'peak'"},
      {{"--spectrum", "a.wav", "--csv", "s.csv", "--mode", "Normal"},
       "--mode takes one of normal|maxhold|average, not 'Normal'"},
      {{"--spectrum", "a.wav", "--csv", "s.csv", "--fmin", "3000"},
       "--fmin 3000 must lie below --fmax 3000"},
      {{"--spectrum", "a.wav", "--csv", "s.csv", "--fmin", "2000", "--fmax", "1000"},
       "--fmin 2000 must lie below --fmax 1000"},
      {{"--spectrum", "a.wav", "--csv", "s.csv", "--fmax", "24001"},
       "--fmax 24001 lies above 24000 Hz, half the rate of 48000 Hz"},
      {{"--spectrum", "a.wav", "--csv", "s.csv", "--rate", "5512"},
       "--fmax 3000 lies above 2756 Hz, half the rate of 5512 Hz"},
      {{"--spectrum", "a.wav", "--csv", "s.csv", "--fmin", "-1"},
       "--fmin takes a number from 0 to 96000, not '-1'"},
      {{"--spectrum", "a.wav", "--csv", "s.csv", "--ref", "61"},
       "--ref takes a whole number from -60 to 60, not '61'"},
      {{"--spectrum", "a.wav", "--csv", "s.csv", "--dbdiv", "1"},
       "--dbdiv takes a whole number from 2 to 10, not '1'"},
      {{"--spectrum", "a.wav", "--csv", "s.csv", "--rate", "nan"},
       "--rate takes a whole number from 1000 to 192000, not 'nan'"},
      {{"--spectrum", "a.wav", "--csv"}, "--csv needs a value (FILE)"},
      {{"--spectrum", "a.wav", "--png", ""}, "--png needs a file name"},
      {{"--csv", "s.csv"}, "--csv needs --spectrum FILE"},
      {{"--decode", "a.wav", "--samples", "4096"}, "--samples needs --spectrum FILE"},
      {{"--spectrum", "a.wav", "--csv", "s.csv", "--agc"}, "--agc needs --decode FILE"},
      {{"--decode", "a.wav", "--spectrum", "a.wav"},
       "--decode FILE and --spectrum cannot be combined"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Joined(c.args));
    // Only the error is compared; the other fields of a refused command line are left open.
    EXPECT_EQ(ParseCommandLine(c.args).error, c.error);
  }
}

TEST(SpectrumCommandLine, UsageListsTheOptionsUnderTheirCommand) {
  const std::string usage = UsageText();
  const size_t section = usage.find("options of --spectrum");
  // Has to stop the test: with npos as the starting position, each search below would fail and
  // hide the real cause.
  ASSERT_NE(section, std::string::npos);
  for (const char* entry :
       {"--samples N", "(64..16384, default: 4096)", "--rate HZ", "default: 48000",
        "--mode normal|maxhold|average", "default: normal", "--fmin HZ", "--fmax HZ",
        "default: 3000", "--ref DB", "(-60..60, default: 0)", "--dbdiv DB", "(2..10, default: 10)",
        "--csv FILE", "--png FILE"}) {
    // Searching from the section heading keeps an entry that appears only among the decode options
    // from satisfying the check.
    EXPECT_NE(usage.find(entry, section), std::string::npos) << entry;
  }
  EXPECT_NE(usage.find("sonavista --spectrum FILE [options]"), std::string::npos);
  // The decode options stay in their own section, before this one.
  EXPECT_LT(usage.find("--space N"), section);
}

}  // namespace
}  // namespace sv
