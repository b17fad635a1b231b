#include "ui/desktop_key_sender.h"

#include <QGuiApplication>

#include "platform/xdo_key_sender.h"
#include "ui/clipboard_key_sender.h"

namespace sv::ui {

std::unique_ptr<KeySender> MakeDesktopKeySender(QWidget* pane) {
  // Screens without a desktop (offscreen, VNC) have no logger window to type into.
  const QString platform = QGuiApplication::platformName();
  if (platform == QLatin1String("xcb") || platform == QLatin1String("wayland")) {
    if (auto xdo = XdoKeySender::Open()) return xdo;
  }
  return std::make_unique<ClipboardKeySender>(pane);
}

}  // namespace sv::ui
