// A desktop of named windows without a window system: activation picks a window by title as the
// real desktop does, and every activation and every typed text is recorded in order.
#pragma once

#include <string>
#include <vector>

#include "core/ports.h"

namespace sv {

class RecordingKeySender : public KeySender {
 public:
  // Titles of the top-level windows that exist, in the desktop's order.
  std::vector<std::string> windows;

  bool activate(const std::string& title) override;
  bool type(const std::u16string& text) override;

  // What happened, in order: "activate On Enter log", "type \nTWO" (the text as ASCII).
  const std::vector<std::string>& events() const { return events_; }

 private:
  std::vector<std::string> events_;
  bool active_ = false;
};

}  // namespace sv
