// The Spectrum Help window: the analyzer's HTML help page in a browser. It has no button of its
// own and is closed from its close box.
#pragma once

#include <string>

#include "core/controls.h"
#include "core/ports.h"
#include "windows/help_page.h"
#include "windows/placement.h"

namespace sv {

struct SpecHelpForm {
  WindowModel SpecHelp{"Spectrum Help", {0, 0, 10695, 6570}, false};
  Placement placement;  // always the system's
  Control WebBrowser1{{450, 210, 9570, 5850}};
};

class SpecHelpWindow {
 public:
  explicit SpecHelpWindow(HelpBrowser& browser);
  SpecHelpWindow(const SpecHelpWindow&) = delete;
  SpecHelpWindow& operator=(const SpecHelpWindow&) = delete;

  // The Help menu's "Spectrum Help": loads the window when it is not loaded (choosing the page
  // and showing it in the browser), and shows the window.
  void SH_Click();
  // Close box and the main window's unload.
  void Unload();
  bool loaded() const { return loaded_; }

  SpecHelpForm form;
  // Where the page is looked for, and how; read at each load.
  HelpPageLocations locations;
  FileExists fileExists;

 private:
  HelpBrowser& browser_;
  bool loaded_ = false;
};

}  // namespace sv
