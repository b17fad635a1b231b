// The window's save commands: the "Save" frame's buttons, their keyboard shortcuts, copying the
// plot to the clipboard, the plot's tooltip listing the shortcuts, and the decoded-text pane's
// context menu.
#pragma once

#include <QWidget>

#include "audio/spectrum_state.h"
#include "core/main_form.h"
#include "core/ports.h"
#include "ui/qt_canvas.h"
#include "ui/qt_text_pane.h"

namespace sv::ui {

// Saves go through `dialogs` (file name, failure message); `window` holds the shortcuts.
void InstallSaveActions(QWidget& window, MainForm& form, const SpectrumState& spectrum,
                        Dialogs& dialogs, QtCanvas& plot, QtTextPane& pane);

}  // namespace sv::ui
