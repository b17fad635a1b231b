#include "app/logged_text_pane.h"

namespace sv {

void LoggedTextPane::setText(const std::u16string& text) {
  caretAtEnd_ = false;
  pane_.setText(text);
}

bool LoggedTextPane::select(int start, int length) {
  const bool placed = pane_.select(start, length);
  // Reading the whole text costs only while the log is kept.
  caretAtEnd_ =
      placed && length == 0 && log_.logging() && static_cast<size_t>(start) == pane_.text().size();
  return placed;
}

void LoggedTextPane::replaceSelection(const std::u16string& text) {
  pane_.replaceSelection(text);
  if (caretAtEnd_) log_.append(text);
  caretAtEnd_ = false;
}

}  // namespace sv
