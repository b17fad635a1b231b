/*
 * Picks one of three page paths using only the caller's `exists` check.
 */
#include "windows/help_page.h"

namespace sv {

std::string ChooseHelpPage(const HelpPageLocations& locations, const FileExists& exists) {
  if (!locations.developerPage.empty() && !exists(locations.localPage) &&
      !exists(locations.systemPage))
    return locations.developerPage;
  // The program file decides here, not the page: with the local program present, localPage is
  // returned even if only systemPage exists.
  return exists(locations.localProgram) ? locations.localPage : locations.systemPage;
}

}  // namespace sv
