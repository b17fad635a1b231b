#include "cw/word_pick.h"

#include <cstdint>
#include <limits>

namespace sv {

namespace {

// Words end at spaces and line feeds only: a carriage return, "_" and punctuation stay part of
// the word.
bool IsDelimiter(char16_t c) {
  return c == u' ' || c == u'\n';
}

std::u16string TrimSpaces(std::u16string text) {
  const size_t first = text.find_first_not_of(u' ');
  if (first == std::u16string::npos) return {};
  const size_t last = text.find_last_not_of(u' ');
  return text.substr(first, last - first + 1);
}

}  // namespace

WordPick::WordPick(TextPane& pane, EventPump& pump, KeySender& keys)
    : pane_(pane), pump_(pump), keys_(keys) {}

char16_t WordPick::CharAt(int position) const {
  const std::u16string text = pane_.text();
  if (position < 1 || position > static_cast<int>(text.size())) return 0;
  return text[position - 1];
}

void WordPick::RichTextBox1_Click() {
  pump_.dispatchPending();
  if (pane_.text().empty()) return;
  // The caret is held as a 16-bit position: a click further into a very long pane picks nothing.
  const int caret = pane_.caret();
  if (caret < 0 || caret > std::numeric_limits<int16_t>::max()) return;

  // Back to the delimiter in front of the word. The scan starts one character before the caret,
  // so a click right after a delimiter picks the word before it.
  int p = caret;
  while (p > 0) {
    pump_.dispatchPending();
    --p;
    // The word starts the pane: without a delimiter in front of it nothing is picked.
    if (p == 0) return;
    if (IsDelimiter(CharAt(p))) break;
  }

  // Forward to the delimiter behind the word, or one past the end of the text.
  int q = p + 1;
  while (q <= Length()) {
    pump_.dispatchPending();
    ++q;
    if (IsDelimiter(CharAt(q))) break;
  }

  // The delimiter in front of the word, then the word; the delimiter behind it stays out.
  if (p <= 0 || q - p <= 0) return;
  const std::u16string text = pane_.text();
  if (p > static_cast<int>(text.size())) return;
  const std::u16string picked = text.substr(p - 1, q - p);
  if (picked.empty()) return;

  // Spaces go; a line feed in front of the word and a carriage return behind it are typed
  // along with it, so the logger sees the line structure the operator clicked on.
  const std::u16string word = TrimSpaces(picked);
  if (!keys_.activate(kLoggerTitle)) return;
  if (!word.empty()) keys_.type(word);
}

}  // namespace sv
