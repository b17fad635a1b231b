// The decoded-text pane as the decoders see it while the log may be kept: every call passes to
// the pane unchanged, and text written at the end of the pane also goes to the log. Edits inside
// the text (a word split off, a misread pair repaired, the oldest characters trimmed) stay in the
// pane alone: the log holds the characters as they were decoded, and never loses one.
#pragma once

#include "app/decoded_text_log.h"
#include "core/ports.h"

namespace sv {

class LoggedTextPane : public TextPane {
 public:
  LoggedTextPane(TextPane& pane, DecodedTextLog& log) : pane_(pane), log_(log) {}

  std::u16string text() const override { return pane_.text(); }
  void setText(const std::u16string& text) override;
  bool select(int start, int length) override;
  int caret() const override { return pane_.caret(); }
  void setSelectionColor(Color color) override { pane_.setSelectionColor(color); }
  void replaceSelection(const std::u16string& text) override;

 private:
  TextPane& pane_;
  DecodedTextLog& log_;
  bool caretAtEnd_ = false;  // the last selection was an empty one after the last character
};

}  // namespace sv
