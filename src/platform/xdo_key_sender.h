// Typing into another program's window on an X11 desktop, through libxdo: the window is found
// by its title, activated (through the window manager when there is one), and the text is typed
// as synthesized key presses (XTest) into whatever then has the keyboard focus.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/ports.h"

struct xdo;

namespace sv {

class XdoKeySender : public KeySender {
 public:
  // Connects to the X display named by DISPLAY; nullptr when there is none.
  static std::unique_ptr<XdoKeySender> Open();
  ~XdoKeySender() override;
  XdoKeySender(const XdoKeySender&) = delete;
  XdoKeySender& operator=(const XdoKeySender&) = delete;

  bool activate(const std::string& title) override;
  bool type(const std::u16string& text) override;

 private:
  explicit XdoKeySender(struct xdo* xdo);
  // The window titled exactly `title`, else the first whose title begins with it.
  std::optional<unsigned long> FindWindow(const std::string& title) const;
  bool WaitForFocus(unsigned long window) const;

  struct xdo* xdo_;
  unsigned long target_ = 0;  // the window activate() gave the focus to
};

}  // namespace sv
