/*
 * Tests the command line from the list of words to the exit code and the file on disk. The
 * ParseCommandLine tests pass in words and compare the returned options, text, output path and
 * error. The RunCwgenTest tests go through RunCwgen with two string streams in place of the
 * console, then look at the exit code, both streams and the WAV file. Many messages are compared
 * word for word, so rewording one means changing the expectation here too.
 */
#include "cwgen/command_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace cwgen {
namespace {

// The numbers given all differ from each other, so an option stored in another one's field fails a
// comparison.
TEST(ParseCommandLine, ReadsOptionsAndJoinsTheText) {
  // The word after --level is taken as its value although it begins with a dash. The three words
  // that belong to no option are joined with single spaces.
  const CommandLine line = ParseCommandLine({"--wpm",    "25",          "--farnsworth",
                                             "15",       "--pitch",     "600.5",
                                             "--rate",   "8000",        "--level",
                                             "-20",      "--snr",       "3",
                                             "--jitter", "0.05",        "--fade",
                                             "10",       "--fade-rate", "0.3",
                                             "--rise",   "4",           "--lead",
                                             "100",      "--tail",      "200",
                                             "--seed",   "4000000000",  "--keyed-oscillator",
                                             "--out",    "cq.wav",      "cq",
                                             "de",       "<BT>"});
  // An assertion, because comparing the options of a failed parse would only bury the real
  // message.
  ASSERT_EQ(line.error, "");
  EXPECT_FALSE(line.help);
  EXPECT_EQ(line.outPath, "cq.wav");
  EXPECT_EQ(line.text, "cq de <BT>");
  const Options& o = line.options;
  EXPECT_EQ(o.wpm, 25);
  EXPECT_EQ(o.farnsworthWpm, 15);
  EXPECT_EQ(o.pitchHz, 600.5);
  EXPECT_EQ(o.sampleRate, 8000);
  EXPECT_EQ(o.levelDbfs, -20);
  EXPECT_EQ(o.snrDb, 3);
  // 0.05 has no exact binary form. The comparison holds because the parsed text rounds to the same
  // double as the literal; a detour through float would break it.
  EXPECT_EQ(o.jitter, 0.05);
  EXPECT_EQ(o.fadeDepthDb, 10);
  EXPECT_EQ(o.fadeRateHz, 0.3);
  EXPECT_EQ(o.riseMs, 4);
  EXPECT_EQ(o.leadInMs, 100);
  EXPECT_EQ(o.tailMs, 200);
  // Above 2^31 - 1 = 2147483647 but below 2^32, so reading the seed as a signed 32-bit number
  // would fail here.
  EXPECT_EQ(o.seed, 4000000000u);
  EXPECT_TRUE(o.keyedOscillator);
}

TEST(ParseCommandLine, ReadsTheConditionsOfThePathAndTheReceiver) {
  const CommandLine line = ParseCommandLine({"--bug",
                                             "4.4",
                                             "--chirp",
                                             "60",
                                             "--chirp-settle",
                                             "25",
                                             "--channel",
                                             "poor",
                                             "--delay",
                                             "3",
                                             "--receiver",
                                             "cw",
                                             "--agc",
                                             "--agc-attack",
                                             "1",
                                             "--agc-decay",
                                             "500",
                                             "--agc-hang",
                                             "50",
                                             "--answer",
                                             "DE VE7CC",
                                             "--answer-pause",
                                             "800",
                                             "--answer-offset",
                                             "-55",
                                             "--answer-wpm",
                                             "28",
                                             "--answer-level",
                                             "-4",
                                             "--out",
                                             "x.wav",
                                             "CQ"});
  ASSERT_EQ(line.error, "");
  const Options& o = line.options;
  EXPECT_EQ(o.bugDashRatio, 4.4);
  EXPECT_EQ(o.chirpHz, 60);
  EXPECT_EQ(o.chirpSettleMs, 25);
  EXPECT_EQ(o.channel.spreadHz, 1.0);  // the preset's spread, its delay overridden after it
  EXPECT_EQ(o.channel.delayMs, 3);
  EXPECT_EQ(o.receiverFilter, ReceiverFilter::kCw);
  EXPECT_TRUE(o.agc.on);
  EXPECT_EQ(o.agc.attackMs, 1);
  EXPECT_EQ(o.agc.decayMs, 500);
  EXPECT_EQ(o.agc.hangMs, 50);
  // One argument with a space inside, kept apart from the positional text CQ.
  EXPECT_EQ(o.answerText, "DE VE7CC");
  EXPECT_EQ(o.answerPauseMs, 800);
  EXPECT_EQ(o.answerOffsetHz, -55);
  EXPECT_EQ(o.answerWpm, 28);
  EXPECT_EQ(o.answerLevelDb, -4);

  // The spread and delay each preset name stands for. The 2 ms of "poor" is what --delay 3
  // replaced above, while its 1 Hz stayed.
  const struct {
    const char* preset;
    double spreadHz, delayMs;
  } presets[] = {{"good", 0.1, 0.5}, {"moderate", 0.5, 1}, {"poor", 1, 2}, {"flutter", 10, 0.5}};
  for (const auto& p : presets) {
    const Options c = ParseCommandLine({"--channel", p.preset, "--out", "x.wav", "CQ"}).options;
    EXPECT_EQ(c.channel.spreadHz, p.spreadHz) << p.preset;
    EXPECT_EQ(c.channel.delayMs, p.delayMs) << p.preset;
  }
  // The spread can also be set without naming a preset first.
  EXPECT_EQ(ParseCommandLine({"--spread", "3", "--out", "x.wav", "CQ"}).options.channel.spreadHz,
            3);
}

TEST(ParseCommandLine, TakesTextThatLooksLikeOptionsAfterADoubleDash) {
  // The lone dash counts as text even before the double dash. The double dash itself is dropped,
  // and what follows it is no longer read as options.
  const CommandLine line = ParseCommandLine({"--out", "x.wav", "-", "--", "--wpm", "5"});
  EXPECT_EQ(line.error, "");
  EXPECT_EQ(line.text, "- --wpm 5");
  // Still the default speed, which shows that "--wpm 5" went into the text alone.
  EXPECT_EQ(line.options.wpm, 20);
  // Help is recognised with neither an output file nor a text.
  EXPECT_TRUE(ParseCommandLine({"--help"}).help);
}

// "20wpm" shows that a number must fill the whole word, "44100.5" that the rate must be whole.
// "nan" does pass as a number and is stopped by the range check, hence its different message. Text
// without a single character that can be keyed, such as "#", counts as no text.
TEST(ParseCommandLine, ExplainsWhatIsWrong) {
  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--wpm", "fast", "--out", "x.wav", "CQ"}, "--wpm needs a number, not \"fast\""},
      {{"--wpm", "20wpm", "--out", "x.wav", "CQ"}, "--wpm needs a number, not \"20wpm\""},
      {{"--rate", "44100.5", "--out", "x.wav", "CQ"}, "--rate needs a number, not \"44100.5\""},
      {{"--seed", "-1", "--out", "x.wav", "CQ"}, "--seed needs a number, not \"-1\""},
      {{"--out", "x.wav", "CQ", "--wpm"}, "option --wpm needs a value"},
      {{"--speed", "20", "--out", "x.wav", "CQ"}, "unknown option --speed"},
      {{"CQ"}, "--out FILE.wav is required"},
      {{"--out", "x.wav"}, "no text to key"},
      {{"--out", "x.wav", "#", "%"}, "no text to key"},
      {{"--wpm", "0", "--out", "x.wav", "CQ"}, "wpm must be between 1 and 200"},
      {{"--snr", "nan", "--out", "x.wav", "CQ"}, "SNR must be at least -60 dB"},
      {{"--channel", "bad", "--out", "x.wav", "CQ"},
       "unknown channel \"bad\" (good, moderate, poor or flutter)"},
      {{"--receiver", "am", "--out", "x.wav", "CQ"},
       "unknown receiver filter \"am\" (ssb, cw or none)"},
      {{"--spread", "x", "--out", "x.wav", "CQ"}, "--spread needs a number, not \"x\""},
      {{"--answer", "#", "--out", "x.wav", "CQ"}, "the answer needs a text to key"},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseCommandLine(c.args).error, c.error) << c.error;
}

// Runs the command in the test's own process and keeps what it prints. The tests that write to
// path remove the file themselves.
class RunCwgenTest : public testing::Test {
 protected:
  // Returns the exit code: 0 for a written clip or the help, 1 for a file that cannot be written,
  // 2 for wrong arguments. Both streams are emptied first, so a test with several runs sees the
  // output of the last one only.
  int Run(std::vector<std::string> args) {
    out.str("");
    err.str("");
    return RunCwgen(args, out, err);
  }
  std::ostringstream out, err;
  const std::string path = testing::TempDir() + "cwgen_cli.wav";
};

TEST_F(RunCwgenTest, WritesTheClipAndSaysSo) {
  // With no lead-in, tail or rise only the dot of E is left: 1200 / 20 = 60 ms at the default
  // speed, 480 samples at 8 kHz.
  ASSERT_EQ(
      Run({"--rate", "8000", "--lead", "0", "--tail", "0", "--rise", "0", "--out", path, "E"}), 0);
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(out.str(), "cwgen: wrote " + path + " (0.06 s at 8000 Hz)\n");
  // Opened at its end, so the read position is the file's size: 44 bytes of header and two per
  // sample, 1004 in all.
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  EXPECT_EQ(file.tellg(), 44 + 2 * 480);  // one 60 ms dot at 8 kHz
  std::remove(path.c_str());
}

TEST_F(RunCwgenTest, ShowsTheUsageOnRequestAndOnWrongArguments) {
  EXPECT_EQ(Run({"--help"}), 0);
  // rfind from position 0 can match only at the very start, so 0 means "begins with".
  EXPECT_EQ(out.str().rfind("usage: cwgen", 0), 0u);
  EXPECT_EQ(Run({"--wpm", "x", "--out", path, "CQ"}), 2);
  EXPECT_EQ(err.str().rfind("cwgen: --wpm needs a number, not \"x\"\nusage: cwgen", 0), 0u);
  EXPECT_EQ(Run({}), 2);
  EXPECT_NE(err.str().find("usage: cwgen"), std::string::npos);
  // After wrong arguments the usage goes to the error stream alone; the help text of the first run
  // is gone because Run emptied the stream.
  EXPECT_EQ(out.str(), "");
}

TEST_F(RunCwgenTest, FailsWithOneLineWhenTheFileCannotBeWritten) {
  const std::string bad = testing::TempDir() + "no_such_folder/x.wav";
  // The arguments are valid, so this is exit code 1 and not 2, and the whole-string comparison
  // below rules out a usage text after the message.
  EXPECT_EQ(Run({"--out", bad, "CQ"}), 1);
  EXPECT_EQ(err.str(), "cwgen: cannot write " + bad + ": No such file or directory\n");
}

TEST_F(RunCwgenTest, WarnsWhenTheLevelClips) {
  // 3 dB over full scale is a peak of 1.41 times the largest sample. Clipping only warns: the exit
  // code stays 0.
  EXPECT_EQ(Run({"--level", "3", "--out", path, "E"}), 0);
  EXPECT_EQ(err.str().rfind("cwgen: warning: ", 0), 0u);
  EXPECT_NE(err.str().find("samples clipped; lower --level"), std::string::npos);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace cwgen
