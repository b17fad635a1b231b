// The Qt windows of Notes, CW Help and Spectrum Help, following their logic's models.
#pragma once

#include "ui/qt_help_browser.h"
#include "ui/tool_window.h"
#include "windows/cw_help.h"
#include "windows/notes_window.h"
#include "windows/spectrum_help.h"

namespace sv::ui {

// The Notes window with its "Font" menu, text area and buttons.
class NotesView : public ToolWindow {
 public:
  explicit NotesView(NotesWindow& notes);
};

class CwHelpView : public ToolWindow {
 public:
  explicit CwHelpView(CwHelpWindow& help);
};

// The Spectrum Help window around a browser made before the logic that drives it.
class SpecHelpView : public ToolWindow {
 public:
  SpecHelpView(SpecHelpWindow& help, QtHelpBrowser* browser);
};

}  // namespace sv::ui
