/*
 * Routes four menu commands of the main window to the auxiliary windows this object holds and to
 * its own message, and unloads those windows together.
 */
#include "windows/auxiliary_windows.h"

namespace sv {

AuxiliaryWindows::AuxiliaryWindows(Dialogs& dialogs, HelpBrowser& browser, std::string appTitle)
    : notes(dialogs), specHelp(browser), dialogs_(dialogs), appTitle_(std::move(appTitle)) {}

void AuxiliaryWindows::AttachMenus(MainForm& main) {
  // Each handler captures this, so the object must still exist whenever a menu command is clicked.
  main.NT.onClick = [this] { notes.NT_Click(); };
  main.ABT.onClick = [this] { ABT_Click(); };
  main.HP.onClick = [this] { cwHelp.HP_Click(); };
  main.SH.onClick = [this] { specHelp.SH_Click(); };
}

void AuxiliaryWindows::UnloadAll() {
  specHelp.Unload();
  cwHelp.Unload();
  notes.Unload();
}

void AuxiliaryWindows::ABT_Click() {
  dialogs_.plainMessage(kAboutText, appTitle_);
}

}  // namespace sv
