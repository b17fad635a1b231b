// Handing a clicked word to the logger where no program can type into another one's window (a
// Wayland session without an X11 display): the word goes to the clipboard, trimmed as it would
// have been typed, and a notice over the bottom of the pane says so for a few seconds.
#pragma once

#include <QLabel>
#include <QTimer>

#include "core/ports.h"

namespace sv::ui {

class ClipboardKeySender : public KeySender {
 public:
  static constexpr int kNoticeMs = 4000;

  // The notice is shown over `pane`, without taking a place in the window's layout.
  explicit ClipboardKeySender(QWidget* pane);

  // Always succeeds: any program can paste from the clipboard.
  bool activate(const std::string& title) override;
  bool type(const std::u16string& text) override;

 private:
  void ShowNotice(const QString& word);

  QWidget* pane_;
  QLabel* notice_;
  QTimer hideTimer_;
};

}  // namespace sv::ui
