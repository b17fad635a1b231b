// A click on a decoded word types it into the logging program, whose window is titled
// "On Enter", so the operator copies a call sign or a name with one click instead of retyping
// it. The pick reads the pane's text and caret only; it changes nothing in the pane.
#pragma once

#include <string>

#include "core/ports.h"

namespace sv {

constexpr const char* kLoggerTitle = "On Enter";

class WordPick {
 public:
  WordPick(TextPane& pane, EventPump& pump, KeySender& keys);

  // Click on RichTextBox1, run after the click has placed the caret. It yields at its start
  // and at every step of its scans, so other handlers (another click, the Clear button, the
  // operator's typing) may run inside it; every step reads the pane afresh.
  void RichTextBox1_Click();

 private:
  // The character at 1-based `position` of the pane's current text; 0 outside it.
  char16_t CharAt(int position) const;
  int Length() const { return static_cast<int>(pane_.text().size()); }

  TextPane& pane_;
  EventPump& pump_;
  KeySender& keys_;
};

}  // namespace sv
