// The per-user folder of the desktop launcher. Started from a terminal, the program keeps its
// settings ("SpecDisplay.pos"), notes ("NotesF.txt") and word list ("dict.txt") in the working
// folder; started from the desktop menu, where the working folder is wherever the session put
// it, it moves into one known folder under the XDG data home first.
#pragma once

#include <string>

namespace sv {

// The folder for the given environment: "$XDG_DATA_HOME/sonavista", or
// "$HOME/.local/share/sonavista" when XDG_DATA_HOME is unset, empty or relative (relative
// values are invalid by the XDG rules). `home` null or relative falls back to the account's
// home folder from the password database; empty when there is none.
std::string DataHomeFolder(const char* xdgDataHome, const char* home);

// Creates `folder` and any missing parents (mode 0700, as the XDG rules ask) and makes it the
// working folder. Returns an empty text on success, otherwise the reason in the system's words;
// the working folder is then unchanged.
std::string EnterFolder(const std::string& folder);

// DataHomeFolder for this process's environment, then EnterFolder. Returns an empty text on
// success, otherwise one line naming the folder and the reason.
std::string EnterDataHome();

}  // namespace sv
