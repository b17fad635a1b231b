// How a clicked word reaches the logger on this desktop.
#pragma once

#include <QWidget>
#include <memory>

#include "core/ports.h"

namespace sv::ui {

// Typed into the logger's window where an X11 display is at hand (an X11 session, or XWayland
// beside a Wayland session); otherwise through the clipboard, with a notice over `pane`.
std::unique_ptr<KeySender> MakeDesktopKeySender(QWidget* pane);

}  // namespace sv::ui
