/*
 * Feeds argument lists to ParseCommandLine and checks the CommandLine that comes back. Accepted
 * lines are compared with an expected value built by Skim, which starts from the skim command on
 * band.wav and applies the changes of one case. Refused lines are compared by their error text
 * alone, word for word.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/decode_command_line.h"

namespace sv {
namespace {

// The default argument is an empty std::function, which tests false, so a plain Skim() is the
// request with no option given.
CommandLine Skim(const std::function<void(SkimRequest&)>& edit = {}) {
  CommandLine line;
  line.command = Command::Skim;
  line.skim.file = "band.wav";
  if (edit) edit(line.skim);
  return line;
}

TEST(SkimCommandLine, ReadsEachOptionIntoTheRequest) {
  const struct {
    std::vector<std::string> args;
    CommandLine expected;
  } cases[] = {
      {{"--skim", "band.wav"}, Skim()},
      {{"--skim", "band.wav", "--output", "o.txt"}, Skim([](auto& r) { r.outputPath = "o.txt"; })},
      // The output may come before the command that takes it.
      {{"--output", "o.txt", "--skim", "band.wav"}, Skim([](auto& r) { r.outputPath = "o.txt"; })},
      {{"--skim", "band.wav", "--format", "tsv"},
       Skim([](auto& r) { r.format = SkimFormat::Tsv; })},
      {{"--skim", "band.wav", "--band", "300-2700"}, Skim([](auto& r) {
         // The request keeps the band as typed beside the two parsed limits, so a case has to set
         // all three for the comparison to hold.
         r.band = "300-2700";
         r.lowHz = 300;
         r.highHz = 2700;
       })},
      {{"--skim", "band.wav", "--band", "150.5-21600"}, Skim([](auto& r) {
         r.band = "150.5-21600";
         r.lowHz = 150.5;
         r.highHz = 21600;
       })},
  };
  for (const auto& c : cases) {
    const CommandLine line = ParseCommandLine(c.args);
    EXPECT_EQ(line.error, "") << c.args.back();
    EXPECT_EQ(line, c.expected) << c.args.back();
  }
}

TEST(SkimCommandLine, RefusesWhatMakesNoSenseInOneLine) {
  // The first two bands parse but break the limits: 2700-300 runs backwards and 300-350 is 50 Hz
  // wide where 100 is the least. The next two fail earlier, on their form, and get a different
  // message.
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"--skim", "a.wav", "--band", "2700-300"},
       "--band '2700-300' must lie within 50-96000 Hz and be at least 100 Hz wide"},
      {{"--skim", "a.wav", "--band", "300-350"},
       "--band '300-350' must lie within 50-96000 Hz and be at least 100 Hz wide"},
      {{"--skim", "a.wav", "--band", "300"}, "--band takes LO-HI in Hz, as 300-2700, not '300'"},
      {{"--skim", "a.wav", "--band", "low-high"},
       "--band takes LO-HI in Hz, as 300-2700, not 'low-high'"},
      {{"--skim", "a.wav", "--format", "csv"}, "--format takes one of text|tsv|spots, not 'csv'"},
      {{"--skim", "a.wav", "--robust"}, "--robust needs --decode FILE"},
      {{"--decode", "a.wav", "--band", "300-2700"}, "--band needs --skim FILE"},
      {{"--skim", "a.wav", "--decode", "b.wav"}, "--skim FILE and --decode cannot be combined"},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseCommandLine(c.args).error, c.error) << c.error;
}

}  // namespace
}  // namespace sv
