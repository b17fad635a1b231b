#include "cw/word_pick.h"

#include <gtest/gtest.h>

#include <string>

#include "adapters/fake_event_pump.h"
#include "adapters/memory_text_pane.h"
#include "adapters/recording_key_sender.h"

namespace sv {
namespace {

struct PickRig {
  MemoryTextPane pane;
  FakeEventPump pump;
  RecordingKeySender keys;
  WordPick pick{pane, pump, keys};

  PickRig() { keys.windows = {"Sonavista", "On Enter"}; }

  // Sets the pane to `marked` without its "|", puts the caret where the "|" was, and clicks.
  // Returns what reached the desktop, e.g. "activate On Enter; type TWO".
  std::string Click(const std::string& marked) {
    const size_t caret = marked.find('|');
    std::string text = marked;
    text.erase(caret, 1);
    pane.setText(PaneString(text));
    pane.select(static_cast<int>(caret), 0);
    pick.RichTextBox1_Click();
    EXPECT_EQ(pane.plainText(), text) << "the pick changed the pane";
    EXPECT_EQ(pane.caret(), static_cast<int>(caret)) << "the pick moved the caret";
    return Events();
  }
  std::string Events() const {
    std::string joined;
    for (const std::string& event : keys.events()) joined += (joined.empty() ? "" : "; ") + event;
    return joined;
  }
};

TEST(WordPick, TypesTheWordAtTheCaretIntoTheLogger) {
  const struct {
    const char* pane;  // "|" marks the caret
    const char* typed;
  } cases[] = {
      // A pane left by Clear (one space) and three words.
      {" ONE TW|O THREE", "activate On Enter; type TWO"},
      {" ONE TWO| THREE", "activate On Enter; type TWO"},
      {" ONE |TWO THREE", "activate On Enter; type ONE"},    // before the word's first letter
      {" ONE TWO |THREE", "activate On Enter; type TWO"},    // the same after the next space
      {" ONE TWO TH|REE", "activate On Enter; type THREE"},  // the last word runs to the end
      {" ONE TWO THREE|", "activate On Enter; type THREE"},  // a click after the last character
      {" ONE TWO THREE |", "activate On Enter; type THREE"},
      // Two spaces at the end: the window is activated and nothing is typed.
      {" ONE TWO THREE  |", "activate On Enter"},
      // No delimiter in front of the word: nothing at all.
      {"ON|E TWO", ""},
      {"|ONE TWO", ""},
      {"| ONE TWO", ""},
      {" |ONE TWO", ""},
      // Only spaces and line feeds delimit; only spaces are trimmed.
      {" CQ_DE, K1|ABC/P", "activate On Enter; type K1ABC/P"},
      {" CQ_D|E, K1ABC", "activate On Enter; type CQ_DE,"},
      {" ONE \tTW|O ", "activate On Enter; type \tTWO"},
      // A word that begins a line comes with the line feed in front of it; a line broken by a
      // carriage return and a line feed leaves the carriage return behind the word before it.
      {" ONE\nTW|O", "activate On Enter; type \nTWO"},
      {" ON|E\r\nTWO", "activate On Enter; type ONE\r"},
      {" ONE\r\nT|WO", "activate On Enter; type \nTWO"},
      {" ONE\n\n|TWO", "activate On Enter; type \n\nTWO"},  // at the start of a line
      // What the operator typed into the pane is picked like decoded text.
      {"heard today\n de k1a|bc  73", "activate On Enter; type k1abc"},
      {"heard to|day\n de k1abc", "activate On Enter; type today"},
      // The empty pane.
      {"|", ""},
  };
  for (const auto& c : cases) {
    PickRig rig;
    EXPECT_EQ(rig.Click(c.pane), c.typed) << '"' << c.pane << '"';
  }
}

TEST(WordPick, WithoutALoggerWindowNothingHappens) {
  PickRig rig;
  rig.keys.windows = {"Sonavista", "Enter log"};
  EXPECT_EQ(rig.Click(" ONE TW|O"), "");
  // A logger that adds to its caption is found by the beginning of it.
  rig.keys.windows = {"On Enter - k1abc.log"};
  EXPECT_EQ(rig.Click(" ONE TW|O"), "activate On Enter - k1abc.log; type TWO");
}

TEST(WordPick, ACaretBeyondSixteenBitsPicksNothing) {
  // X up to position 32760, then " K1ABC DE": the space behind K1ABC is character 32767.
  const std::string text = std::string(32760, 'X') + " K1ABC DE";
  PickRig rig;
  EXPECT_EQ(rig.Click(text.substr(0, 32767) + "|" + text.substr(32767)),
            "activate On Enter; type K1ABC");
  PickRig further;
  EXPECT_EQ(further.Click(text.substr(0, 32768) + "|" + text.substr(32768)), "");
}

TEST(WordPick, YieldsAtItsStartAndAtEveryScanStep) {
  PickRig rig;
  rig.Click(" ONE TW|O");
  // The start, two steps back (W, then the space), three forward (W, O, past the end).
  EXPECT_EQ(rig.pump.pendingDispatches(), 6);

  PickRig empty;
  empty.Click("|");
  EXPECT_EQ(empty.pump.pendingDispatches(), 1);
}

TEST(WordPick, ReadsThePaneAfreshAtEveryStep) {
  // The operator types "RD" behind the word while the pick scans forward.
  PickRig rig;
  rig.pump.onDispatch = [&rig] {
    if (rig.pump.pendingDispatches() == 4) rig.pane.setText(PaneString(" ONE TWORD"));
  };
  rig.pane.setText(PaneString(" ONE TWO"));
  rig.pane.select(7, 0);
  rig.pick.RichTextBox1_Click();
  EXPECT_EQ(rig.Events(), "activate On Enter; type TWORD");

  // Clear empties the pane to one space in the middle of the scan: nothing breaks.
  PickRig cleared;
  cleared.pump.onDispatch = [&cleared] {
    if (cleared.pump.pendingDispatches() == 2) cleared.pane.setText(u" ");
  };
  cleared.pane.setText(PaneString(" ONE TWO"));
  cleared.pane.select(7, 0);
  cleared.pick.RichTextBox1_Click();
  EXPECT_EQ(cleared.Events(), "activate On Enter");
}

TEST(WordPick, AClickDuringTheScanRunsItsOwnPick) {
  // A second click lands on ONE while the first pick is still scanning back over TWO.
  PickRig rig;
  bool clickedAgain = false;
  rig.pump.onDispatch = [&] {
    if (rig.pump.pendingDispatches() != 2 || clickedAgain) return;
    clickedAgain = true;
    rig.pane.select(3, 0);
    rig.pick.RichTextBox1_Click();
  };
  rig.pane.setText(PaneString(" ONE TWO"));
  rig.pane.select(7, 0);
  rig.pick.RichTextBox1_Click();
  // The first pick read its caret before the second click moved it.
  EXPECT_EQ(rig.Events(), "activate On Enter; type ONE; activate On Enter; type TWO");
}

}  // namespace
}  // namespace sv
