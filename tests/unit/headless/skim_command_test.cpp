/*
 * Runs the skim command on synthetic WAV recordings and checks its exit status, standard output
 * and error text. A scene of three stations is rendered to a file in the fixture's directory, and
 * the arguments naming it go through the real command-line parser before the command sees them.
 * The tests cover the tab-separated table, the text report sent to a file, and the one-line
 * refusals.
 */
#include "platform/skim_command.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "clip_files.h"
#include "cwgen/wav_writer.h"
#include "cwscene/scene_render.h"

namespace sv {
namespace {

struct Outcome {
  int status = 0;
  std::string out, err;
};

class SkimCommand : public ClipFiles {
 protected:
  // A passband of three stations at `rate`, written as a WAV file.
  std::string passband(int rate) const {
    // The rate is spliced into the scene text and used again when the file is written; if the two
    // differed, the stations' pitches and speeds would shift on reading.
    const std::string scene = "rate " + std::to_string(rate) + R"(
seed 3
station pitch=600 wpm=24 snr=15 start=1 text="CQ CQ DE DL1ABC DL1ABC K"
station pitch=1250 wpm=30 snr=10 start=2 text="CQ TEST OK1RR OK1RR TEST"
station pitch=2000 wpm=20 snr=12 start=1.5 text="K1XYZ DE G4ABC G4ABC K"
)";
    const cwscene::Rendering r = cwscene::RenderScene(cwscene::ParseScene(scene).scene);
    std::vector<int16_t> pcm(r.samples.size());
    for (std::size_t i = 0; i < pcm.size(); ++i)
      pcm[i] = static_cast<int16_t>(std::lround(r.samples[i] * 32767));
    const std::string file = path("band" + std::to_string(rate) + ".wav");
    EXPECT_TRUE(cwgen::WriteWav(file, pcm, rate));
    return file;
  }

  // Parses first, then runs with string streams, so a test can compare both outputs as text. A
  // parse error fails the test here, so the refusals tested below must come from the command
  // itself.
  static Outcome Run(std::vector<std::string> args) {
    const CommandLine line = ParseCommandLine(args);
    EXPECT_EQ(line.error, "");
    std::ostringstream out, err;
    Outcome run;
    run.status = RunSkimCommand(line.skim, false, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
  }
};

TEST_F(SkimCommand, ReportsEveryStationOfAPassbandByPitchWithItsCall) {
  for (int rate : {12000, 48000}) {
    SCOPED_TRACE(rate);
    const Outcome run = Run({"--skim", passband(rate), "--format", "tsv"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    std::istringstream rows(run.out);
    std::string row;
    std::getline(rows, row);
    EXPECT_EQ(row, "pitch_hz\tcall\twpm\tsnr_db\ttext");
    std::vector<std::string> calls;
    // Splitting by getline drops an empty last cell, so a row without decoded text would count
    // four cells and stop the test before cells[1] is read.
    while (std::getline(rows, row)) {
      std::vector<std::string> cells;
      std::istringstream line(row);
      for (std::string cell; std::getline(line, cell, '\t');) cells.push_back(cell);
      ASSERT_EQ(cells.size(), 5u) << row;
      calls.push_back(cells[1]);
    }
    // The expected order is by pitch: 600, 1250, 2000 Hz. By starting time G4ABC (1.5 s) would
    // come before OK1RR (2 s), so a table sorted that way fails.
    EXPECT_EQ(calls, (std::vector<std::string>{"DL1ABC", "OK1RR", "G4ABC"})) << run.out;
  }
}

TEST_F(SkimCommand, WritesTheTextReportToTheOutputFile) {
  const std::string report = path("report.txt");
  const Outcome run = Run({"--skim", passband(12000), "--output", report});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  std::ifstream in(report);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("  600 Hz  DL1ABC"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("CQ CQ DE DL1ABC DL1ABC K"), std::string::npos) << text.str();
}

TEST_F(SkimCommand, FailsWithOneLineOnWhatItCannotDo) {
  const std::string band = passband(12000);
  const struct {
    std::vector<std::string> args;
    int status;
    std::string errStart;
  } cases[] = {
      {{"--skim", path("missing.wav")}, 1, "sonavista: cannot read "},
      {{"--skim", band, "--band", "300-9000"},
       2,
       "sonavista: --band 300-9000: the band must lie between 50 Hz and 5400 Hz"},
      {{"--skim", band, "--output", band}, 2, "sonavista: --output " + band + " would replace"},
  };
  for (const auto& c : cases) {
    const Outcome run = Run(c.args);
    EXPECT_EQ(run.status, c.status) << c.errStart;
    // Searching backwards from position 0 can match at the very start alone, which makes this a
    // starts-with test that leaves the rest of the message free.
    EXPECT_EQ(run.err.rfind(c.errStart, 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
}

}  // namespace
}  // namespace sv
