/*
 * Checks the command line reader with tables of arguments and the request or one-line error each
 * must give. An accepted line is compared as a whole with an expected CommandLine, so an option
 * that also touched another field would fail; a refused one is mostly compared with the exact
 * message. The same rules run through the tests: a repeated option replaces the earlier one,
 * decode options need --decode, and --robust narrows what may be given. The usage text is checked
 * for its contents and its line width.
 */
#include "app/decode_command_line.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace sv {
namespace {

// Brackets keep an empty argument, or one with spaces, visible in a failure message: {"--decode",
// ""} prints as [--decode] [].
std::string Joined(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& arg : args) text += (text.empty() ? "" : " ") + ("[" + arg + "]");
  return text;
}

// A decode request of "a.wav" with whatever `edit` changes.
CommandLine Decode(const std::function<void(DecodeRequest&)>& edit = {}) {
  CommandLine line;
  line.command = Command::Decode;
  line.decode.file = "a.wav";
  // The default argument is an empty std::function, which throws when called, so the plain request
  // skips the call.
  if (edit) edit(line.decode);
  return line;
}

// Rows include the ends of the ranges: --space 0 and 90, --threshold 1000, --gain -200, and locks
// at 150 and 2250 are all accepted. No arguments at all must give an untouched CommandLine and no
// error. A later value replaces the earlier one entirely: after --gain auto, --gain 3 leaves
// autoGain at its default and gainDb at 3.
TEST(DecodeCommandLine, ReadsEachOptionIntoTheRequest) {
  const struct {
    std::vector<std::string> args;
    CommandLine expected;
  } cases[] = {
      {{}, CommandLine{}},
      {{"--decode", "a.wav"}, Decode()},
      {{"--alt", "--decode", "a.wav"}, Decode([](auto& r) { r.options.altSetup = true; })},
      {{"--decode", "a.wav", "--dict", "words.txt"},
       Decode([](auto& r) { r.options.dictionaryPath = "words.txt"; })},
      {{"--decode", "a.wav", "--robust"}, Decode([](auto& r) { r.options.robust = true; })},
      {{"--decode", "a.wav", "--output", "text.txt"},
       Decode([](auto& r) { r.outputPath = "text.txt"; })},
      {{"--decode", "a.wav", "--gain", "-6.5"}, Decode([](auto& r) { r.gainDb = -6.5; })},
      {{"--decode", "a.wav", "--gain", "+12"}, Decode([](auto& r) { r.gainDb = 12; })},
      {{"--decode", "a.wav", "--gain", "-200"}, Decode([](auto& r) { r.gainDb = -200; })},
      {{"--decode", "a.wav", "--gain", "auto"}, Decode([](auto& r) { r.options.autoGain = true; })},
      {{"--decode", "a.wav", "--space", "0"},
       Decode([](auto& r) { r.options.controls.space = 0; })},
      {{"--decode", "a.wav", "--space", "90"},
       Decode([](auto& r) { r.options.controls.space = 90; })},
      {{"--decode", "a.wav", "--threshold", "1000"},
       Decode([](auto& r) { r.options.controls.threshold = 1000; })},
      {{"--decode", "a.wav", "--agc"}, Decode([](auto& r) { r.options.controls.agc = true; })},
      {{"--decode", "a.wav", "--lock-freq", "150"}, Decode([](auto& r) {
         r.options.controls.lockFreq = FrequencyLock{150, false};
       })},
      {{"--decode", "a.wav", "--lock-freq-narrow", "2250"}, Decode([](auto& r) {
         r.options.controls.lockFreq = FrequencyLock{2250, true};
       })},
      {{"--decode", "a.wav", "--filter"},
       Decode([](auto& r) { r.options.controls.filter = true; })},
      {{"--decode", "a.wav", "--lock-speed", "22.5"},
       Decode([](auto& r) { r.options.controls.lockSpeedWpm = 22.5; })},
      {{"--decode", "a.wav", "--separate"},
       Decode([](auto& r) { r.options.controls.separate = true; })},
      {{"--decode", "a.wav", "--no-gather"},
       Decode([](auto& r) { r.options.controls.noGather = true; })},
      // Given twice, the last one holds; a switch given twice stays on (it is not a toggle).
      {{"--decode", "b.wav", "--space", "10", "--decode", "a.wav", "--space", "70"},
       Decode([](auto& r) { r.options.controls.space = 70; })},
      {{"--decode", "a.wav", "--gain", "auto", "--gain", "3"},
       Decode([](auto& r) { r.gainDb = 3; })},
      {{"--decode", "a.wav", "--gain", "3", "--gain", "auto"},
       Decode([](auto& r) { r.options.autoGain = true; })},
      {{"--decode", "a.wav", "--lock-freq", "700", "--lock-freq-narrow", "800"},
       Decode([](auto& r) {
         // Both lock options write the same field, so the later one replaces frequency and width
         // together: 700 wide, then 800 narrow, leaves 800 narrow.
         r.options.controls.lockFreq = FrequencyLock{800, true};
       })},
      {{"--decode", "a.wav", "--lock-freq-narrow", "800", "--lock-freq", "700"},
       Decode([](auto& r) {
         r.options.controls.lockFreq = FrequencyLock{700, false};
       })},
      {{"--decode", "a.wav", "--agc", "--agc", "--filter", "--filter"}, Decode([](auto& r) {
         r.options.controls.agc = true;
         r.options.controls.filter = true;
       })},
      // Everything at once, in any order.
      {{"--space",      "50",     "--gain",     "auto",        "--decode", "a.wav",
        "--threshold",  "700",    "--agc",      "--lock-freq", "650",      "--filter",
        "--lock-speed", "25",     "--separate", "--no-gather", "--alt",    "--output",
        "o.txt",        "--dict", "d.txt"},
       Decode([](auto& r) {
         r.outputPath = "o.txt";
         r.options.altSetup = true;
         r.options.dictionaryPath = "d.txt";
         r.options.autoGain = true;
         // These values go by position, so they must follow the order in which the controls are
         // declared. autoGain above stands without a gainDb, which keeps its default.
         r.options.controls = {50, 700, true, FrequencyLock{650, false}, true, 25, true, true};
       })},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Joined(c.args));
    const CommandLine line = ParseCommandLine(c.args);
    // Checked first so that a wrongly refused row shows its message; the comparison below can only
    // report true or false.
    EXPECT_EQ(line.error, "");
    EXPECT_TRUE(line == c.expected);
  }
}

// The last row has a complete decode request before --help, and the result is still Help with no
// error.
TEST(DecodeCommandLine, HelpWinsOverEverythingBeforeIt) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"},
                                               {"-h"},
                                               {"--decode", "a.wav", "--space", "50", "--help"}}) {
    SCOPED_TRACE(Joined(args));
    const CommandLine line = ParseCommandLine(args);
    EXPECT_EQ(line.command, Command::Help);
    EXPECT_EQ(line.error, "");
  }
}

TEST(DecodeCommandLine, VersionAndDataHomeAreCommandsOfTheirOwn) {
  EXPECT_EQ(ParseCommandLine({"--version"}).command, Command::Version);
  EXPECT_EQ(ParseCommandLine({"--data-home"}).command, Command::DataHome);
  EXPECT_EQ(ParseCommandLine({"--data-home", "--space", "50"}).error,
            "--space needs --decode FILE");
  // Each is valid alone. Together they are refused; the rule that the last one holds is for
  // repeated options, not for two commands.
  EXPECT_EQ(ParseCommandLine({"--version", "--decode", "a.wav"}).error,
            "--version and --decode cannot be combined");
  EXPECT_NE(UsageText().find("--data-home"), std::string::npos);
}

// An argument that begins with two dashes is not taken as the value of the option before it, so
// --decode --alt lacks its file. A single dash may start a value, as --gain -6.5 needs, so --space
// -1 is read as a value and refused for its range. An empty string counts as given, which is why
// --decode "" gets a different message from --decode with nothing after it.
TEST(DecodeCommandLine, RefusesBadArgumentsWithOneLine) {
  // Typed text is quoted up to 60 bytes, then "..." follows. After 59 plain letters a two-byte
  // character would end at byte 61, so it is dropped whole; after 58 it ends at byte 60 and stays,
  // and the second one goes.
  const struct {
    std::vector<std::string> args;
    // A number must be spelled right from end to end: 50x and " 50" are refused although each
    // contains a number in range. Twenty nines are too many for a 64-bit integer and still get the
    // ordinary range message.
    std::string error;
  } cases[] = {
      {{"--decode"}, "--decode needs a value (FILE)"},
      {{"--decode", ""}, "--decode needs a file name"},
      {{"--decode", "--alt"}, "--decode needs a value (FILE)"},
      {{"--decode", "a.wav", "--space"}, "--space needs a value (N)"},
      {{"--decode", "a.wav", "--space", "--agc"}, "--space needs a value (N)"},
      {{"--decode", "a.wav", "--output"}, "--output needs a value (FILE)"},
      {{"--decode", "a.wav", "--space", "50x"},
       "--space takes a whole number from 0 to 90, not '50x'"},
      {{"--decode", "a.wav", "--space", "91"},
       "--space takes a whole number from 0 to 90, not '91'"},
      {{"--decode", "a.wav", "--space", "-1"},
       "--space takes a whole number from 0 to 90, not '-1'"},
      {{"--decode", "a.wav", "--space", "50.5"},
       "--space takes a whole number from 0 to 90, not '50.5'"},
      {{"--decode", "a.wav", "--space", " 50"},
       "--space takes a whole number from 0 to 90, not ' 50'"},
      {{"--decode", "a.wav", "--space", ""}, "--space takes a whole number from 0 to 90, not ''"},
      {{"--decode", "a.wav", "--threshold", "1001"},
       "--threshold takes a whole number from 0 to 1000, not '1001'"},
      {{"--decode", "a.wav", "--threshold", "99999999999999999999"},
       "--threshold takes a whole number from 0 to 1000, not '99999999999999999999'"},
      {{"--decode", "a.wav", "--lock-freq", "149.9"},
       "--lock-freq takes a number from 150 to 2250, not '149.9'"},
      {{"--decode", "a.wav", "--lock-freq-narrow", "inf"},
       "--lock-freq-narrow takes a number from 150 to 2250, not 'inf'"},
      {{"--decode", "a.wav", "--lock-speed", "4.9"},
       "--lock-speed takes a number from 5 to 50, not '4.9'"},
      {{"--decode", "a.wav", "--lock-speed", "51"},
       "--lock-speed takes a number from 5 to 50, not '51'"},
      {{"--decode", "a.wav", "--gain", "auto2"},
       "--gain takes a number of decibels from -200 to 200 or 'auto', not 'auto2'"},
      {{"--decode", "a.wav", "--gain", "200.5"},
       "--gain takes a number of decibels from -200 to 200 or 'auto', not '200.5'"},
      {{"--decode", "a.wav", "--gain", "+-3"},
       "--gain takes a number of decibels from -200 to 200 or 'auto', not '+-3'"},
      {{"--decode", "a.wav", "--bogus"}, "unknown option '--bogus'"},
      {{"--decode", "a.wav", "-v"}, "unknown option '-v'"},
      {{"--decode", "a.wav", "b.wav"}, "unexpected argument 'b.wav'"},
      {{"--decode", "a.wav", ""}, "unexpected argument ''"},
      {{"--space", "50"}, "--space needs --decode FILE"},
      {{"--agc", "--no-gather"}, "--agc needs --decode FILE"},
      // What was typed is shown on one short line.
      {{"--decode", "a.wav", "--space", "5\n0\t"},
       "--space takes a whole number from 0 to 90, not '5?0?'"},
      {{"--decode", "a.wav", std::string(70, 'x')},
       "unexpected argument '" + std::string(60, 'x') + "...'"},
      // ... and cut between characters, never inside one ("\xc3\xa9" is an e acute).
      {{"--decode", "a.wav", std::string(59, 'x') + "\xc3\xa9\xc3\xa9"},
       "unexpected argument '" + std::string(59, 'x') + "...'"},
      {{"--decode", "a.wav", std::string(58, 'x') + "\xc3\xa9\xc3\xa9"},
       "unexpected argument '" + std::string(58, 'x') + "\xc3\xa9...'"},
  };
  // Where two options lack --decode, as in --agc --no-gather, the message names the first.
  for (const auto& c : cases) {
    SCOPED_TRACE(Joined(c.args));
    EXPECT_EQ(ParseCommandLine(c.args).error, c.error);
  }
}

// The rule applies to what holds at the end of the line, not to each option as it is read: --gain
// auto followed by --gain 3 passes, and the reverse order is refused. A fixed gain is accepted, so
// the message names "--gain auto" rather than --gain.
TEST(DecodeCommandLine, WithRobustOnlyTheControlsItUsesAreTaken) {
  const struct {
    std::vector<std::string> flags;
    std::string error;  // empty: taken
  } cases[] = {
      {{"--space", "50"}, ""},
      {{"--lock-freq", "700"}, ""},
      {{"--lock-freq-narrow", "700"}, ""},
      {{"--filter"}, ""},
      {{"--lock-speed", "25"}, ""},
      {{"--gain", "-6"}, ""},
      {{"--output", "o.txt"}, ""},
      {{"--gain", "auto", "--gain", "3"}, ""},  // the last one holds
      {{"--threshold", "700"}, "--threshold sets the window's own decoder, not with --robust"},
      {{"--agc"}, "--agc sets the window's own decoder, not with --robust"},
      {{"--separate"}, "--separate sets the window's own decoder, not with --robust"},
      {{"--no-gather"}, "--no-gather sets the window's own decoder, not with --robust"},
      {{"--alt"}, "--alt sets the window's own decoder, not with --robust"},
      {{"--dict", "d.txt"}, "--dict sets the window's own decoder, not with --robust"},
      {{"--gain", "auto"}, "--gain auto sets the window's own decoder, not with --robust"},
      {{"--gain", "3", "--gain", "auto"},
       "--gain auto sets the window's own decoder, not with --robust"},
  };
  for (const auto& c : cases) {
    // --robust before and after the flag.
    for (const bool robustFirst : {true, false}) {
      std::vector<std::string> args{"--decode", "a.wav"};
      // The answer must not depend on this position, so a check made against only the options read
      // so far would fail one of the two rounds.
      if (robustFirst) args.push_back("--robust");
      args.insert(args.end(), c.flags.begin(), c.flags.end());
      if (!robustFirst) args.push_back("--robust");
      SCOPED_TRACE(Joined(args));
      const CommandLine line = ParseCommandLine(args);
      EXPECT_EQ(line.error, c.error);
      if (c.error.empty()) {
        // The expected result is the same line parsed without --robust, with that one field then
        // set, so an accepted --robust must change nothing else in the request.
        std::vector<std::string> without = args;
        std::erase(without, "--robust");
        CommandLine expected = ParseCommandLine(without);
        expected.decode.options.robust = true;
        EXPECT_TRUE(line == expected);
      }
    }
  }
}

TEST(DecodeCommandLine, NoNumberThatIsNotFiniteGetsThrough) {
  // Every spelling the number readers of the C library take for a non-number or an infinity,
  // and the forms that would slip past a reader that stops at the first bad character.
  for (const char* value : {"nan", "NaN", "-nan", "nan(1)", "inf", "-inf", "+inf", "infinity",
                            "INF", "1e3", "1e400", "0x10", "6 dB", "6dB", "", "."}) {
    // Some of these values would be in range if read leniently: 1e3 is 1000, allowed for
    // --threshold and --lock-freq, and 0x10 is 16, allowed for --space and --lock-speed. They must
    // be refused for their spelling. A NaN compares false with both limits, so a test for "below
    // the lowest or above the highest" would let it through.
    for (const char* flag : {"--gain", "--space", "--threshold", "--lock-freq", "--lock-speed"}) {
      SCOPED_TRACE(std::string(flag) + " '" + value + "'");
      const CommandLine line = ParseCommandLine({"--decode", "a.wav", flag, value});
      EXPECT_NE(line.error, "");
      EXPECT_EQ(line.error.find('\n'), std::string::npos);
    }
  }
}

TEST(DecodeCommandLine, UsageNamesEveryOptionWithItsRangeAndTheWindowsValue) {
  const std::string usage = UsageText();
  // The text as one line, whatever the wrapping.
  std::string flowing;
  // Each newline becomes a space, and a space after another space is dropped: "a", a newline,
  // three spaces and "b" become "a b". An entry below is then found even where the text wraps
  // inside it. The empty() test must come before back(), which needs at least one character.
  for (const char c : usage) {
    const char next = c == '\n' ? ' ' : c;
    if (next != ' ' || flowing.empty() || flowing.back() != ' ') flowing += next;
  }
  for (const char* entry : {"--space N",
                            "(0..90, default: 30)",
                            "--threshold N",
                            "(0..1000, default: 880)",
                            "--agc",
                            "--lock-freq HZ",
                            "--lock-freq-narrow HZ",
                            "(150..2250",
                            "--filter",
                            "--lock-speed WPM",
                            "(5..50",
                            "--separate",
                            "--no-gather",
                            "--gain DB|auto",
                            "--output FILE",
                            "--alt",
                            "--dict FILE",
                            "--decode FILE",
                            "--help",
                            "--robust",
                            "default: 880). Not with --robust.",
                            "(default: off). Not with --robust."}) {
    EXPECT_NE(flowing.find(entry), std::string::npos) << entry;
  }
  // Widths are measured on the text as wrapped, not on the flattened copy. A line's length leaves
  // out its newline, so exactly 100 bytes pass.
  size_t start = 0;
  while (start < usage.size()) {
    const size_t end = usage.find('\n', start);
    EXPECT_LE(end - start, 100u) << usage.substr(start, end - start);
    start = end + 1;
  }
}

}  // namespace
}  // namespace sv
