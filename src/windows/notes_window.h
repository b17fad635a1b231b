// The Notes window: a scratch text area whose window place and font follow the user from one
// opening to the next through "NotesF.txt" in the working folder. The text itself is not kept.
#pragma once

#include <iostream>
#include <string>

#include "core/controls.h"
#include "core/ports.h"
#include "windows/notes_file.h"
#include "windows/placement.h"
#include "windows/text_area.h"

namespace sv {

constexpr double kNotesWidth = 9180, kNotesHeight = 8700;
const FontChoice kNotesDesignFont{"MS Sans Serif", 9.75f};

// The window's controls with their design values and places (layout units of 1/1440 inch).
struct NotesForm {
  WindowModel NotesF{"Notes", {0, 0, kNotesWidth, kNotesHeight}, false};
  Placement placement;
  TextArea Text1{"", {180, 60, 8925, 7860}, kNotesDesignFont};
  Button Command2{"Clear", {450, 7980, 750, 285}};
  Button Command1{"Close", {8175, 7980, 720, 330}};
  MenuCommand FNT{"Font"};  // the window's own menu bar, no submenu
};

class NotesWindow {
 public:
  // `path` is the notes file; a failed write is reported on `errors`.
  explicit NotesWindow(Dialogs& dialogs, std::string path = kNotesFileName,
                       std::ostream& errors = std::cerr);
  NotesWindow(const NotesWindow&) = delete;
  NotesWindow& operator=(const NotesWindow&) = delete;

  // The main window's "Notes" command: loads the window when it is not loaded, and shows it.
  void NT_Click();
  // Close button, close box and the main window's unload: the notes file is written and the
  // window goes away. Nothing happens when it is not loaded.
  void Unload();
  bool loaded() const { return loaded_; }

  NotesForm form;

 private:
  void Load();
  void ReadNotesFile();
  void WriteNotesFile();
  void FNT_Click();

  Dialogs& dialogs_;
  std::string path_;
  std::ostream& errors_;
  bool loaded_ = false;
};

}  // namespace sv
