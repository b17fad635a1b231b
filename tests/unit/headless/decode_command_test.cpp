#include "platform/decode_command.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "clip_files.h"

namespace sv {
namespace {

// In these tests status 0 is success, 1 a failed read or write, and 2 an output path that names
// the recording itself.
struct Outcome {
  int status = 0;
  std::string out, err;
};

class DecodeCommand : public ClipFiles {
 protected:
  static Outcome Decode(const std::string& file, std::vector<std::string> flags = {}) {
    // The fixed flags go in front of the case's own. The dictionary path points nowhere, so a word
    // list on the machine cannot change the decoded text.
    flags.insert(flags.begin(), {"--decode", file, "--dict", "/nonexistent/dict.txt"});
    const CommandLine line = ParseCommandLine(flags);
    EXPECT_EQ(line.error, "");
    std::ostringstream out, err;
    Outcome run;
    run.status = RunDecodeCommand(line.decode, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
  }
};

TEST_F(DecodeCommand, ControlsTakeHoldOnceDecodeModeHasSettled) {
  // The settle timer unlocks the speed, zeroes the estimate and retunes to 1000 Hz one second
  // into decode mode: settings made before it would be lost.
  std::vector<int16_t> carrier = Keyed("VVV PARIS PARIS PARIS", 22, 700, -20);
  // A louder steady carrier inside the plot, which the centre tracking would follow.
  AddCarrier(carrier, 937.5, -14);
  const std::string fox = writeWav("fox.wav", Keyed("VVV THE QUICK BROWN FOX", 25, 650));
  const std::string paris = writeWav("paris.wav", Keyed("PARIS PARIS", 25, 700));
  const std::string busy = writeWav("carrier.wav", carrier);
  // The cases come in pairs: the fox clip with and without a space setting, the busy clip with and
  // without a locked frequency. The difference within a pair shows that the flag took effect.
  const struct {
    std::string file;
    std::vector<std::string> flags;
    std::function<void(const std::string&)> check;
  } cases[] = {
      {fox, {}, [](const std::string& out) { EXPECT_NE(out.find(" Q U I C K "), out.npos); }},
      {fox,
       {"--space", "50"},
       [](const std::string& out) {
         EXPECT_NE(out.find(" THE QUICK BROWN FOX \n"), out.npos);
         EXPECT_EQ(out.find("  "), out.npos);
       }},
      {paris,
       {"--lock-speed", "25"},
       [](const std::string& out) { EXPECT_EQ(Stream(out), "PARISPARIS"); }},
      {busy, {}, [](const std::string& out) { EXPECT_EQ(Stream(out), ""); }},
      {busy,
       {"--lock-freq", "700"},
       [](const std::string& out) { EXPECT_NE(Stream(out).find("PARISPARIS"), out.npos) << out; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file + (c.flags.empty() ? "" : " " + c.flags[0]));
    const Outcome run = Decode(c.file, c.flags);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    c.check(run.out);
  }
}

TEST_F(DecodeCommand, ARecordingIsPlayedOnceDecodeModeHasSettled) {
  // The first mark half a second into the recording: a recording that started with decode mode
  // would lose it to the held input of the first second, and the piece of a mark heard at its
  // end would seed the speed estimate with a fraction of a dot, after which a letter gap lasts
  // longer than the word gap of the start-up "S p a c e" value and every letter stands alone.
  // Played into a settled window, the first dash seeds the estimate and the words come out as
  // they were sent.
  for (const double wpm : {12.0, 20.0, 25.0, 40.0}) {
    SCOPED_TRACE(wpm);
    cwgen::Options options;
    options.wpm = wpm;
    options.pitchHz = 700;
    ASSERT_EQ(options.leadInMs, 500);
    const std::string clip =
        writeWav("clean.wav", cwgen::Generate("CQ CQ DE DL1ABC DL1ABC K", options));
    const Outcome run = Decode(clip);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, " CQ CQ DE DL1ABC DL1ABC K \n");
  }
}

TEST_F(DecodeCommand, ARecordingThatBreaksOffPrintsItsTextThenTheErrorAndFails) {
  const std::vector<int16_t> keyed = Keyed("VVV PARIS PARIS PARIS PARIS PARIS PARIS", 25, 700);
  const std::string whole = path("whole.flac");
  SF_INFO info{};
  info.samplerate = 48000;
  info.channels = 1;
  info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(whole.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  // This call counts single values, not frames; the two are equal only because the file is mono.
  sf_write_short(file, keyed.data(), static_cast<sf_count_t>(keyed.size()));
  sf_close(file);
  // The last third of the frames is garbage: the decoder loses sync there.
  std::string bytes = Contents(whole);
  for (size_t i = bytes.size() * 2 / 3; i < bytes.size(); ++i) bytes[i] = '\0';
  const std::string broken = path("broken.flac");
  std::ofstream(broken, std::ios::binary) << bytes;

  // The intact file is decoded as the yardstick for the broken one.
  const Outcome full = Decode(whole);
  const Outcome run = Decode(broken);
  EXPECT_EQ(run.status, 1);
  const std::string prefix = "sonavista: reading " + broken + " failed after ";
  EXPECT_EQ(run.err.substr(0, prefix.size()), prefix) << run.err;
  EXPECT_NE(run.err.find(" s: flac decoder lost sync"), run.err.npos) << run.err;
  // The first line break being the last character means exactly one complete line of error text.
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  // What came before the fault is decoded as from the intact file (the character cut by the
  // fault aside).
  const std::string before = Stream(run.out);
  // Ten characters show that real text came out before the fault, and keep the size() - 1 below
  // from wrapping on an empty result.
  ASSERT_GE(before.size(), 10u) << run.out;
  EXPECT_LT(before.size(), Stream(full.out).size());
  EXPECT_EQ(Stream(full.out).substr(0, before.size() - 1), before.substr(0, before.size() - 1));
}

TEST_F(DecodeCommand, OutputGoesToTheFileWholeOrNotAtAll) {
  const std::string clip = writeWav("clip.wav", Keyed("VVV CQ DE DL1ABC", 25, 700));
  const Outcome printed = Decode(clip);
  ASSERT_EQ(printed.status, 0);

  const std::string text = path("text.txt");
  // Older content in the file shows that the transcript replaces it: appended text would not equal
  // the printed output.
  std::ofstream(text) << "an older transcript\n";
  const Outcome written = Decode(clip, {"--output", text});
  EXPECT_EQ(written.status, 0);
  EXPECT_EQ(written.out, "");
  EXPECT_EQ(written.err, "");
  EXPECT_EQ(Contents(text), printed.out);

  const std::string nowhere = path("missing-folder/text.txt");
  const Outcome unwritable = Decode(clip, {"--output", nowhere});
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_EQ(unwritable.out, "");
  // Only the first line is compared. Without any line break, npos + 1 wraps to 0, the substring is
  // empty and the check fails as it should.
  EXPECT_EQ(unwritable.err.substr(0, unwritable.err.find('\n') + 1),
            "sonavista: cannot write " + nowhere + ": No such file or directory\n");

  // The recording itself is never replaced by its transcript.
  const std::string recording = Contents(clip);
  // The extra "./" spells the same file differently, so comparing the two paths as plain text
  // would not notice the clash.
  const Outcome itself = Decode(clip, {"--output", path("./clip.wav")});
  EXPECT_EQ(itself.status, 2);
  EXPECT_EQ(Contents(clip), recording);
}

TEST_F(DecodeCommand, AutomaticGainBringsWeakAndStrongRecordingsToOneLevel) {
  // The same keying 40 dB apart: at -46 dBFS key-down sits far below the threshold line.
  const std::string text = "VVV CQ DE DL1ABC";
  const std::string strong = writeWav("strong.wav", Keyed(text, 25, 700, -6));
  const std::string weak = writeWav("weak.wav", Keyed(text, 25, 700, -46));
  // Without the gain flag the weak clip decodes to nothing, so the text found below is owed to the
  // gain.
  EXPECT_EQ(Stream(Decode(weak).out), "");
  const Outcome fromStrong = Decode(strong, {"--gain", "auto", "--space", "50"});
  const Outcome fromWeak = Decode(weak, {"--gain", "auto", "--space", "50"});
  EXPECT_NE(fromWeak.out.find(" DE DL1ABC \n"), fromWeak.out.npos) << fromWeak.out;
  // 40 dB is a factor of 100 in amplitude, yet the transcripts have to match exactly, separators
  // included.
  EXPECT_EQ(fromWeak.out, fromStrong.out);
  for (const Outcome& run : {fromStrong, fromWeak}) {
    EXPECT_EQ(run.status, 0);
    // The chosen gain is reported on the error stream even when the run succeeds, so text there
    // does not by itself mean failure.
    EXPECT_EQ(run.err.rfind("sonavista: --gain auto chose ", 0), 0u) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  }
}

}  // namespace
}  // namespace sv
