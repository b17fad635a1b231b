/*
 * Edits the pane through its selection: each edit selects its range first and stops if that is
 * refused, before any colour or text changes.
 */
#include "cw/pane_writer.h"

namespace sv {

std::u16string PaneText(std::string_view ascii) {
  std::u16string wide;
  wide.reserve(ascii.size());
  // Through unsigned char, byte 0xE9 becomes 0x00E9; a signed char would widen to 0xFFE9.
  for (char c : ascii) wide += static_cast<char16_t>(static_cast<unsigned char>(c));
  return wide;
}

int PaneLength(const TextPane& pane) {
  return static_cast<int>(pane.text().size());
}

void TrimPane(TextPane& pane) {
  // At 361 characters this removes offsets 1 to 50, leaving 311.
  if (PaneLength(pane) > kPaneLimit) DeleteInPane(pane, kPaneTrimStart, kPaneTrim);
}

void AppendToPane(TextPane& pane, std::string_view text, Color color) {
  if (!pane.select(PaneLength(pane), 0)) return;
  pane.setSelectionColor(color);
  pane.replaceSelection(PaneText(text));
}

bool ReplaceInPane(TextPane& pane, int start, int length, std::string_view text, Color color) {
  if (!pane.select(start, length)) return false;
  pane.setSelectionColor(color);
  pane.replaceSelection(PaneText(text));
  return true;
}

bool DeleteInPane(TextPane& pane, int start, int length) {
  if (!pane.select(start, length)) return false;
  pane.replaceSelection(u"");
  return true;
}

}  // namespace sv
