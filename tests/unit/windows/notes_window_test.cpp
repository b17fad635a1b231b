/*
 * Drives NotesWindow without a real desktop: its form is operated directly, FakeDialogs stands in
 * for the font dialog, and errors go to a string stream. The common thread is the four-line notes
 * file, which is read at opening and written at closing, and which carries position and font but
 * not the text. The tests go through a missing, a good, a damaged and an unwritable file.
 * NT_Click() opens the window; Unload() or the "Close" button ends it.
 */
#include "windows/notes_window.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "adapters/fake_dialogs.h"

namespace sv {
namespace {

// Gives each test a temporary folder of its own, so a notes file left by one test cannot change
// how the next one opens.
class NotesWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp() replaces the X's in place, so this must be a writable array and not a pointer to a
    // literal.
    char pattern[] = "/tmp/notes_window_test.XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder_ = pattern;
    path_ = folder_ + "/NotesF.txt";
  }
  void TearDown() override { std::system(("rm -rf '" + folder_ + "'").c_str()); }

  // Binary mode keeps CR, LF and junk bytes exactly as given. The temporary stream closes at the
  // end of the statement, so the bytes are in the file before a window reads it.
  void WriteFile(const std::string& bytes) { std::ofstream(path_, std::ios::binary) << bytes; }
  std::string ReadFile() {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::string folder_, path_;
  FakeDialogs dialogs_;
  std::ostringstream errors_;
};

TEST_F(NotesWindowTest, WithoutAFileOpensWithTheDesignFontWhereTheSystemPutsIt) {
  NotesWindow notes(dialogs_, path_, errors_);
  notes.NT_Click();
  EXPECT_TRUE(notes.loaded());
  EXPECT_TRUE(notes.form.NotesF.visible());
  EXPECT_EQ(notes.form.NotesF.caption(), "Notes");
  // With no file there is no stored position, so neither edge counts as chosen and the system is
  // free to place the window.
  EXPECT_FALSE(notes.form.placement.leftChosen);
  EXPECT_FALSE(notes.form.placement.topChosen);
  EXPECT_EQ(notes.form.Text1.font().family, "MS Sans Serif");
  EXPECT_EQ(notes.form.Text1.font().pointSize, 9.75f);
  EXPECT_EQ(notes.form.Text1.text(), "");
}

TEST_F(NotesWindowTest, PlaceAndFontFollowTheUserToTheNextOpeningButTheTextDoesNot) {
  {
    NotesWindow notes(dialogs_, path_, errors_);
    notes.NT_Click();
    notes.form.NotesF.setRect({1500, 2250, kNotesWidth, kNotesHeight});  // the user moved it
    notes.form.Text1.setText("599 W1AW");
    dialogs_.fontAnswer = FontChoice{"DejaVu Sans Mono", 12.5f};
    notes.form.FNT.click();
    notes.form.Command1.click();  // "Close"
    EXPECT_FALSE(notes.form.NotesF.visible());
    // Numbers are written with a blank on both sides, the first one standing where a minus sign
    // would go. The name has no padding.
    EXPECT_EQ(ReadFile(), " 1500 \r\n 2250 \r\nDejaVu Sans Mono\r\n 12.5 \r\n");

    notes.NT_Click();
    EXPECT_EQ(notes.form.Text1.text(), "");
    EXPECT_EQ(notes.form.Text1.font().family, "DejaVu Sans Mono");
    EXPECT_EQ(notes.form.NotesF.rect().x, 1500);
  }
  // A second object on the same path shares nothing with the first except the file, so what it
  // shows must have been read back from there.
  NotesWindow nextRun(dialogs_, path_, errors_);
  nextRun.NT_Click();
  EXPECT_EQ(nextRun.form.NotesF.rect().x, 1500);
  EXPECT_EQ(nextRun.form.NotesF.rect().y, 2250);
  EXPECT_TRUE(nextRun.form.placement.leftChosen);
  EXPECT_TRUE(nextRun.form.placement.topChosen);
  EXPECT_EQ(nextRun.form.Text1.font().pointSize, 12.5f);
  EXPECT_TRUE(errors_.str().empty());
}

TEST_F(NotesWindowTest, UsesWhatIsUsableInABadFile) {
  // One row is one file: its raw bytes, then what the window should make of them. The bytes are a
  // std::string because the junk row contains NULs.
  const struct {
    std::string bytes;
    bool leftChosen, topChosen;
    double left, top;
    const char* font;
    float size;
  } cases[] = {
      // A negative left edge keeps the system's left edge; the rest applies.
      {"-300 \r\n 450 \r\nArial\r\n 12 \r\n", false, true, 0, 450, "Arial", 12},
      // Two lines set only the position.
      {" 300 \r\n 450 \r\n", true, true, 300, 450, "MS Sans Serif", 9.75f},
      {"", false, false, 0, 0, "MS Sans Serif", 9.75f},
      // An empty name and a size of 0 cannot be used: the design font stays.
      {" 300 \r\n 450 \r\n\r\n 0 \r\n", true, true, 300, 450, "MS Sans Serif", 9.75f},
      {" 300 \r\n 450 \r\nArial\r\n 99999 \r\n", true, true, 300, 450, "Arial", 9.75f},
      // Beyond single precision: not a position.
      {"1e39\r\n-1\r\n", false, false, 0, 0, "MS Sans Serif", 9.75f},
      // Junk: numbers read as 0, the name is not usable.
      {std::string("\x01\xff\x00junk\n\x7f\n\x00\x01\n\xfe\n", 15), true, true, 0, 0,
       "MS Sans Serif", 9.75f},
      // A name in Windows-1252, from a file written on Windows.
      {" 0 \r\n 0 \r\nSchrift \xDC\r\n 8 \r\n", true, true, 0, 0, "Schrift \xC3\x9C", 8},
  };
  for (const auto& c : cases) {
    WriteFile(c.bytes);
    NotesWindow notes(dialogs_, path_, errors_);
    notes.NT_Click();
    const NotesForm& f = notes.form;
    EXPECT_EQ(f.placement.leftChosen, c.leftChosen) << c.bytes;
    EXPECT_EQ(f.placement.topChosen, c.topChosen) << c.bytes;
    // An edge that was not chosen belongs to the system, so the 0 in its row is only a filler and
    // is not compared.
    if (c.leftChosen) {
      EXPECT_EQ(f.NotesF.rect().x, c.left) << c.bytes;
    }
    if (c.topChosen) {
      EXPECT_EQ(f.NotesF.rect().y, c.top) << c.bytes;
    }
    EXPECT_EQ(f.Text1.font().family, c.font) << c.bytes;
    EXPECT_EQ(f.Text1.font().pointSize, c.size) << c.bytes;
    EXPECT_TRUE(f.NotesF.visible());
  }
}

TEST_F(NotesWindowTest, ClearEmptiesTheTextAtOnce) {
  NotesWindow notes(dialogs_, path_, errors_);
  notes.NT_Click();
  notes.form.Text1.setText("CQ DX");
  notes.form.Command2.click();
  EXPECT_EQ(notes.form.Text1.text(), "");
  EXPECT_TRUE(notes.loaded());
}

TEST_F(NotesWindowTest, FontDialogTakesOnlyAUsableNameAndSize) {
  NotesWindow notes(dialogs_, path_, errors_);
  notes.NT_Click();

  notes.form.FNT.click();  // cancelled
  // The preset is recorded even though the dialog was cancelled: the current font is handed over
  // before the answer is known.
  ASSERT_EQ(dialogs_.presets.size(), 1u);
  EXPECT_EQ(dialogs_.presets[0].family, "MS Sans Serif");
  EXPECT_EQ(dialogs_.presets[0].pointSize, 9.75f);
  EXPECT_EQ(notes.form.Text1.font().family, "MS Sans Serif");

  // Name and size are judged separately: 0.25 points is refused and 9.75 stays, yet the new family
  // is still taken.
  dialogs_.fontAnswer = FontChoice{"Liberation Serif", 0.25f};  // a size that cannot be used
  notes.form.FNT.click();
  EXPECT_EQ(notes.form.Text1.font().family, "Liberation Serif");
  EXPECT_EQ(notes.form.Text1.font().pointSize, 9.75f);
  // This preset dates from before the answer was applied, hence the old family.
  EXPECT_EQ(dialogs_.presets.back().family, "MS Sans Serif");
}

TEST_F(NotesWindowTest, AFileThatCannotBeWrittenIsReportedAndTheWindowStillCloses) {
  // The folder "gone" is never created, so opening the file for writing fails with the "No such
  // file or directory" expected below.
  const std::string missing = folder_ + "/gone/NotesF.txt";
  NotesWindow notes(dialogs_, missing, errors_);
  notes.NT_Click();
  notes.Unload();
  EXPECT_FALSE(notes.form.NotesF.visible());
  EXPECT_FALSE(notes.loaded());
  EXPECT_EQ(errors_.str(), "sonavista: cannot write " + missing + ": No such file or directory\n");
  // The failed write must not leave the window stuck half open: it can be opened again.
  notes.NT_Click();
  EXPECT_TRUE(notes.form.NotesF.visible());
}

TEST_F(NotesWindowTest, WritesNothingWhenItWasNotOpen) {
  NotesWindow notes(dialogs_, path_, errors_);
  // Unload() without an earlier NT_Click() must not create a file, which would otherwise store a
  // position and font the user never saw.
  notes.Unload();
  EXPECT_FALSE(std::ifstream(path_).good());
}

}  // namespace
}  // namespace sv
