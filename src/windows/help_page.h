// Which help page the Spectrum Help window shows. The installed page lies in one of two fixed
// folders, chosen by where the program is installed; a developer running the program from its
// build tree sees the page of the source tree when no page is installed.
#pragma once

#include <functional>
#include <string>

namespace sv {

struct HelpPageLocations {
  // When this program file exists, the page under /usr/local is the one.
  std::string localProgram = "/usr/local/bin/sonavista";
  std::string localPage = "/usr/local/share/sonavista/spechelp.html";
  std::string systemPage = "/usr/share/sonavista/spechelp.html";
  // The source tree's page when the program runs from its build tree; empty otherwise.
  std::string developerPage;
};

using FileExists = std::function<bool(const std::string& path)>;

// The page to show: the local page when the local program exists, else the system page; the
// developer page instead when neither installed page exists and there is one. The page may be
// missing; the browser then shows its own "not found" page.
std::string ChooseHelpPage(const HelpPageLocations& locations, const FileExists& exists);

}  // namespace sv
