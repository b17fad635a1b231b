// The decoded-text pane held in memory: plain text, a colour per character, caret and selection.
// It behaves like a rich-text control for everything the decoder does with it, and refuses a
// caret or selection outside the text just as the real control's placement fails.
#pragma once

#include <string>
#include <vector>

#include "core/ports.h"

namespace sv {

class MemoryTextPane : public TextPane {
 public:
  static constexpr Color kDefaultColor = 0;  // black

  std::u16string text() const override { return text_; }
  // Replaces everything with text in the default colour; caret at the start.
  void setText(const std::u16string& text) override;
  // Refused when start or length is negative or the selection runs past the end.
  bool select(int start, int length) override;
  int caret() const override { return selStart_; }
  void setSelectionColor(Color color) override;
  // Inserted text takes the current colour; the caret ends up after it.
  void replaceSelection(const std::u16string& text) override;

  int selectionLength() const { return selLength_; }
  // Colour of character i; the default colour outside the text.
  Color colorAt(int i) const;

  // Test helpers. The ASCII text (other characters as '?').
  std::string plainText() const;
  // The text with light-grey runs in square brackets and runs of any colour other than grey or
  // black in braces: "[_]HELLO[ ]".
  std::string markedText() const;

 private:
  std::u16string text_;
  std::vector<Color> colors_;
  int selStart_ = 0;
  int selLength_ = 0;
  Color insertColor_ = kDefaultColor;
};

// ASCII text as pane text, for setting up a pane in a test.
std::u16string PaneString(const std::string& ascii);

}  // namespace sv
