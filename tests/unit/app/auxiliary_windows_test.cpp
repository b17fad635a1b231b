// The Notes, About and help commands of the main window, and their windows at its unload.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app_rig.h"

namespace sv {
namespace {

// AppRig's own folder holds the settings file; this fixture adds a second folder and makes it the
// working folder.
class AuxiliaryWindowsTest : public ::testing::Test, public AppRig {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/auxiliary_windows_test.XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);  // the notes file lives in the working folder
    startUp();
  }
  void TearDown() override {
    // The working folder belongs to the whole process, so it is put back before the folder is
    // removed, and the next test starts where this one did.
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(folder_);
  }
  std::filesystem::path folder_, previous_;
};

TEST_F(AuxiliaryWindowsTest, MenuCommandsOpenTheirWindows) {
  form.NT.click();
  EXPECT_TRUE(app.windows.notes.form.NotesF.visible());
  form.HP.click();
  EXPECT_TRUE(app.windows.cwHelp.form.CWHelpF.visible());
  form.SH.click();
  EXPECT_TRUE(app.windows.specHelp.form.SpecHelp.visible());
  // Checked after both help commands: together they have sent one page to the browser.
  EXPECT_EQ(browser.pages.size(), 1u);

  form.ABT.click();
  EXPECT_EQ(dialogs.plainMessages, std::vector<std::string>{"Sonavista\nVer 1.8"});
  EXPECT_EQ(dialogs.titles, std::vector<std::string>{"Sonavista"});
  EXPECT_TRUE(dialogs.messages.empty());  // no warning icon
}

TEST_F(AuxiliaryWindowsTest, UnloadingTheMainWindowClosesThemAllAndWritesTheNotesFile) {
  form.NT.click();
  form.HP.click();
  form.SH.click();
  app.QueryUnload(UnloadMode::FromCode);
  app.Unload();
  EXPECT_FALSE(app.windows.notes.form.NotesF.visible());
  EXPECT_FALSE(app.windows.cwHelp.form.CWHelpF.visible());
  EXPECT_FALSE(app.windows.specHelp.form.SpecHelp.visible());
  std::ifstream notesFile("NotesF.txt", std::ios::binary);
  std::string firstLine;
  std::getline(notesFile, firstLine);
  // getline drops only the newline, so the carriage return of the line end is still there; the
  // number 0 is written with a space on either side.
  EXPECT_EQ(firstLine, " 0 \r");
}

// The counterpart of the test above: without an opened Notes window, the unload leaves no file.
TEST_F(AuxiliaryWindowsTest, UnloadingTheMainWindowWithoutNotesWritesNoNotesFile) {
  app.QueryUnload(UnloadMode::FromCode);
  app.Unload();
  EXPECT_FALSE(std::filesystem::exists("NotesF.txt"));
}

}  // namespace
}  // namespace sv
