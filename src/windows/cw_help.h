// The CW Help window: operating advice for the decoder in a text box the user may edit; every
// opening shows the fixed text again.
#pragma once

#include "core/controls.h"
#include "windows/placement.h"
#include "windows/text_area.h"

namespace sv {

// The help text: 42 lines, each ended by a line feed.
extern const char* const kCwHelpText;

struct CwHelpForm {
  WindowModel CWHelpF{"CW Help", {0, 0, 5415, 4845}, false};
  Placement placement;  // always the system's
  TextArea Text1{"", {150, 90, 5010, 4185}, {"MS Sans Serif", 8}};
  Button Command1{"Close", {4635, 4530, 675, 255}};
};

class CwHelpWindow {
 public:
  CwHelpWindow();
  CwHelpWindow(const CwHelpWindow&) = delete;
  CwHelpWindow& operator=(const CwHelpWindow&) = delete;

  // The Help menu's "CW Help": loads the window with the fixed text when it is not loaded, and
  // shows it.
  void HP_Click();
  // Close button, close box and the main window's unload; edits of the text are dropped.
  void Unload();
  bool loaded() const { return loaded_; }

  CwHelpForm form;

 private:
  bool loaded_ = false;
};

}  // namespace sv
