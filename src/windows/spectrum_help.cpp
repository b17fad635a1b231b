/*
 * Navigates the browser once per load; clicks while loaded only show the window.
 */
#include "windows/spectrum_help.h"

#include <filesystem>

namespace sv {

SpecHelpWindow::SpecHelpWindow(HelpBrowser& browser)
    : fileExists([](const std::string& path) {
        std::error_code error;
        // With an error code, a failed check counts as missing instead of throwing.
        return std::filesystem::exists(path, error);
      }),
      browser_(browser) {}

void SpecHelpWindow::SH_Click() {
  if (!loaded_) {
    browser_.navigate(ChooseHelpPage(locations, fileExists));
    loaded_ = true;
  }
  form.SpecHelp.setVisible(true);
}

void SpecHelpWindow::Unload() {
  // The next SH_Click chooses the page afresh.
  loaded_ = false;
  form.SpecHelp.setVisible(false);
}

}  // namespace sv
