// The settings file across a whole run: read at the first activation, written at the unload.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app_rig.h"

namespace sv {
namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void Write(const std::string& path, const std::string& contents) {
  std::ofstream(path, std::ios::binary) << contents;
}

// Closes the window as the Close button does: the loop leaves and unloads it.
void CloseThroughTheLoop(AppRig& rig) {
  rig.form.Command1.click();
  rig.app.ProcessLoop();
}

TEST(Settings, ARestartKeepsTheSettingsAndStartsInTheStartUpState) {
  std::string saved;
  {
    AppRig first;
    first.startUp();
    first.form.optMaxhold.setValue(true);
    first.form.scrReflvl.setValue(-20);
    first.form.scrGridBrightness.setValue(100);
    first.form.VScroll2.setValue(60);
    first.form.Check1.setValue(1);
    first.form.SS.click();        // the setup panel, to choose an input
    first.form.Combo1.choose(2);  // "Card B": device 1
    first.form.SS.click();
    first.form.txtFMax.setText("1500");
    first.form.scrdBdiv.setValue(5);
    first.form.window.setRect({2250, 1800, kSmallWidth, kSmallHeight});
    first.app.flags.FreqLock = true;
    first.form.chkPeak.setValue(1);
    first.form.chkRobust.setValue(1);
    CloseThroughTheLoop(first);
    ASSERT_TRUE(first.app.unloaded());
    saved = Read(first.folder.file("SpecDisplay.pos"));
  }
  ASSERT_FALSE(saved.empty());

  AppRig second;
  Write(second.folder.file("SpecDisplay.pos"), saved);
  second.startUp();
  const MainForm& f = second.form;
  EXPECT_TRUE(f.optMaxhold.value());
  EXPECT_FALSE(f.optNormal.value());
  EXPECT_EQ(f.scrReflvl.value(), -20);
  EXPECT_EQ(f.lblReflvl.caption(), "Ref: -20 dB");  // through the scroll bar's own handling
  EXPECT_EQ(f.scrGridBrightness.value(), 100);
  EXPECT_EQ(second.app.levels.GridColor, Grey(100));
  EXPECT_EQ(f.VScroll2.value(), 60);
  EXPECT_EQ(f.Check1.value(), 1);
  EXPECT_EQ(second.host.topmost, std::vector<bool>{true});
  EXPECT_EQ(f.window.rect().x, 2250);
  EXPECT_EQ(f.window.rect().y, 1800);
  EXPECT_TRUE(second.app.flags.FreqLock);
  EXPECT_EQ(f.chkPeak.value(), 1);
  EXPECT_EQ(f.chkRobust.value(), 1);
  // Capture starts on the stored input.
  const std::vector<WaveCall> opens = second.callsNamed("open");
  ASSERT_EQ(opens.size(), 1u);
  EXPECT_EQ(opens[0].args.at(0), 1);
  // What the start-up state and the activation set, whatever was stored.
  EXPECT_EQ(f.txtFMax.text(), "3000");
  EXPECT_EQ(f.scrdBdiv.value(), 10);
  EXPECT_EQ(f.cboBins.text(), "4096");
  EXPECT_EQ(f.CrossIt.value(), 500);
  EXPECT_EQ(f.scrAVG.value(), 10);
  EXPECT_EQ(f.window.rect().height, kSmallHeight);
  EXPECT_FALSE(second.app.flags.CwMode);
  EXPECT_EQ(f.CmdSwitch.caption(), "Freeze");
  EXPECT_TRUE(second.app.capture.CaptureOpen);
}

TEST(Settings, TheOptInBoxesComeBackFromTheirOwnLinesOnly) {
  std::vector<std::string> lines;
  {
    AppRig first;
    first.startUp();
    first.form.chkRobust.setValue(1);
    CloseThroughTheLoop(first);
    std::istringstream file(Read(first.folder.file("SpecDisplay.pos")));
    for (std::string line; std::getline(file, line);) lines.push_back(line);
  }
  ASSERT_EQ(lines.size(), 52u);  // up to the spot panel's last line
  EXPECT_EQ(lines[31], " 1 \r");  // "Robust decoder"

  // A file of the 29 lines every reader knows, and one that stops before the robust decoder's.
  for (const size_t kept : {size_t{29}, size_t{31}}) {
    SCOPED_TRACE(kept);
    std::string standard;
    for (size_t i = 0; i < kept; ++i) standard += lines[i] + "\n";
    AppRig second;
    Write(second.folder.file("SpecDisplay.pos"), standard);
    second.startUp();
    EXPECT_EQ(second.form.chkRobust.value(), 0);
  }
}

TEST(Settings, TheStartUpStateFollowsAnUnreadableFile) {
  AppRig rig;
  std::filesystem::create_directory(rig.folder.file("SpecDisplay.pos"));  // a folder, not a file
  rig.startUp();
  EXPECT_EQ(rig.form.CmdSwitch.caption(), "Freeze");
  EXPECT_TRUE(rig.app.capture.CaptureOpen);
}

TEST(Settings, AnUnloadWhileTheWindowIsHiddenWritesNothing) {
  AppRig rig;
  rig.startUp();
  rig.form.window.setVisible(false);
  rig.app.QueryUnload(UnloadMode::FromCode);
  rig.app.Unload();
  EXPECT_FALSE(std::filesystem::exists(rig.folder.file("SpecDisplay.pos")));
}

// The working folder fails at exit: the previous file stays as it was, one line on standard
// error names the file and the reason, and the window still unloads.
TEST(Settings, AFailingFolderKeepsThePreviousFileAndTheShutdownCompletes) {
  enum class Failure { ReadOnly, Full, Vanished };
  const struct {
    Failure failure;
    const char* reasons[2];
  } cases[] = {
      {Failure::ReadOnly, {"Read-only file system", "Permission denied"}},
      {Failure::Full, {"No space left on device", "No space left on device"}},
      {Failure::Vanished, {"No such file or directory", "No such file or directory"}},
  };
  const std::string previous = " 5 \r\n22050\r\n";
  for (const auto& c : cases) {
    AppRig rig;
    const std::string& folder = rig.folder.path;
    const std::string file = rig.folder.file("SpecDisplay.pos");
    const bool mounted = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=16k") == 0;
    if (c.failure == Failure::Full && !mounted) {
      std::cout << "[  SKIPPED ] no small file system can be mounted here to fill\n";
      continue;
    }
    Write(file, previous);
    rig.startUp();
    EXPECT_EQ(rig.form.scrdBdiv.value(), 10);  // the file was read; the start-up state followed
    switch (c.failure) {
      case Failure::ReadOnly:
        if (mounted) {
          ASSERT_EQ(::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
        } else {
          ::chmod(folder.c_str(), 0500);
        }
        break;
      case Failure::Full:
        Write(folder + "/filler", std::string(64 * 1024, 'x'));
        break;
      case Failure::Vanished:
        if (mounted) ::umount(folder.c_str());
        std::filesystem::remove_all(folder);
        break;
    }
    bool unloadedSeen = false;
    rig.app.onUnloaded = [&] { unloadedSeen = true; };
    testing::internal::CaptureStderr();
    CloseThroughTheLoop(rig);
    const std::string errors = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(unloadedSeen);
    EXPECT_FALSE(rig.app.capture.CaptureOpen);
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_NE(errors.find(file), std::string::npos) << errors;
    EXPECT_TRUE(errors.find(c.reasons[0]) != std::string::npos ||
                errors.find(c.reasons[1]) != std::string::npos)
        << errors;
    if (c.failure != Failure::Vanished) {
      EXPECT_EQ(Read(file), previous);
    }
    if (mounted && c.failure != Failure::Vanished) ::umount(folder.c_str());
    ::chmod(folder.c_str(), 0700);
  }
}

}  // namespace
}  // namespace sv
