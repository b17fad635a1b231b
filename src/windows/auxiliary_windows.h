// The main window's auxiliary windows: Notes, the About message, CW Help and Spectrum Help,
// opened from its menu bar and unloaded with it.
#pragma once

#include <string>

#include "core/main_form.h"
#include "core/ports.h"
#include "windows/cw_help.h"
#include "windows/notes_window.h"
#include "windows/spectrum_help.h"

namespace sv {

constexpr const char* kAboutText = "Sonavista\nVer 1.8";

class AuxiliaryWindows {
 public:
  // `appTitle` is the application's title, shown in the About message's title bar.
  AuxiliaryWindows(Dialogs& dialogs, HelpBrowser& browser, std::string appTitle);

  // Connects the commands "Notes", "About", "CW Help" and "Spectrum Help" of the main window.
  void AttachMenus(MainForm& main);
  // Part of the main window's unload: the help windows, then the Notes window, which writes
  // its file.
  void UnloadAll();

  NotesWindow notes;
  CwHelpWindow cwHelp;
  SpecHelpWindow specHelp;

 private:
  // A modal message with an OK button and no icon; returns when it is closed.
  void ABT_Click();

  Dialogs& dialogs_;
  std::string appTitle_;
};

}  // namespace sv
