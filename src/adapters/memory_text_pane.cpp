/*
 * Keeps one colour in colors_ for each character of text_, so edits must change both alike. A
 * selection set by select is what setSelectionColor and replaceSelection then work on, and
 * insertColor_ carries the colour for text inserted next.
 */
#include "adapters/memory_text_pane.h"

#include "core/main_form.h"

namespace sv {

namespace {
char Narrow(char16_t c) {
  return c < 128 ? static_cast<char>(c) : '?';
}
}  // namespace

void MemoryTextPane::setText(const std::u16string& text) {
  text_ = text;
  colors_.assign(text_.size(), kDefaultColor);
  selStart_ = 0;
  selLength_ = 0;
  insertColor_ = kDefaultColor;
}

bool MemoryTextPane::select(int start, int length) {
  // The sum is taken in 64 bits so that a huge start and length cannot overflow int. A refused
  // call leaves the old selection and colour in place.
  const long long size = static_cast<long long>(text_.size());
  if (start < 0 || length < 0 || static_cast<long long>(start) + length > size) return false;
  selStart_ = start;
  selLength_ = length;
  // Like a rich-text control, typing at the caret continues the format of the text before it.
  insertColor_ = colorAt(start > 0 ? start - 1 : start);
  return true;
}

void MemoryTextPane::setSelectionColor(Color color) {
  // With an empty selection the loop does nothing and only the colour of the next insertion
  // changes.
  insertColor_ = color;
  for (int i = selStart_; i < selStart_ + selLength_; ++i) colors_[i] = color;
}

void MemoryTextPane::replaceSelection(const std::u16string& text) {
  text_.replace(selStart_, selLength_, text);
  colors_.erase(colors_.begin() + selStart_, colors_.begin() + selStart_ + selLength_);
  colors_.insert(colors_.begin() + selStart_, text.size(), insertColor_);
  // An empty selection is left behind the new text, so repeated calls append in order.
  selStart_ += static_cast<int>(text.size());
  selLength_ = 0;
}

Color MemoryTextPane::colorAt(int i) const {
  if (i < 0 || i >= static_cast<int>(colors_.size())) return kDefaultColor;
  return colors_[i];
}

std::string MemoryTextPane::plainText() const {
  std::string plain;
  for (char16_t c : text_) plain += Narrow(c);
  return plain;
}

std::string MemoryTextPane::markedText() const {
  std::string marked;
  char open = 0;
  for (size_t i = 0; i < text_.size(); ++i) {
    const Color color = colors_[i];
    // Every colour other than grey and the default shares one brace, so two such colours side by
    // side form a single run. A grey "_", a default "A" and a red "B" give "[_]A{B}".
    const char want = color == kPaneGrey ? '[' : color == kDefaultColor ? 0 : '{';
    if (want != open) {
      if (open) marked += open == '[' ? ']' : '}';
      if (want) marked += want;
      open = want;
    }
    marked += Narrow(text_[i]);
  }
  if (open) marked += open == '[' ? ']' : '}';
  return marked;
}

std::u16string PaneString(const std::string& ascii) {
  std::u16string wide;
  for (char c : ascii) wide += static_cast<char16_t>(static_cast<unsigned char>(c));
  return wide;
}

}  // namespace sv
