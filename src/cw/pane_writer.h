// Edits of the decoded-text pane. The decoder writes plain ASCII; every placement is checked, so
// an edit that would fall outside the text (the operator may have edited or cleared the pane)
// changes nothing.
#pragma once

#include <string>
#include <string_view>

#include "core/ports.h"

namespace sv {

std::u16string PaneText(std::string_view ascii);

// Caret after the last character, colour for new text, insert.
void AppendToPane(TextPane& pane, std::string_view text, Color color);

// Replaces `length` characters from offset `start` by `text` in `color`; false when the
// placement falls outside the pane's text.
bool ReplaceInPane(TextPane& pane, int start, int length, std::string_view text, Color color);

// Removes `length` characters from offset `start`; false when that falls outside the text.
bool DeleteInPane(TextPane& pane, int start, int length);

// Length of the pane's text in characters.
int PaneLength(const TextPane& pane);

// The pane keeps its last few hundred characters: once longer than kPaneLimit, it loses the
// kPaneTrim characters after its first (the leading space) before the next character is written.
inline constexpr int kPaneLimit = 360;
inline constexpr int kPaneTrimStart = 1;
inline constexpr int kPaneTrim = 50;
// Trims the pane's start if it has grown past its limit; every decoder calls it before it
// writes a character.
void TrimPane(TextPane& pane);

}  // namespace sv
