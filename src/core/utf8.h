// Texts of the window's panes as UTF-8, for the files the user saves and the decoded-text log.
#pragma once

#include <string>
#include <string_view>

namespace sv {

// Appends the UTF-8 bytes of the code point `c`.
void AppendUtf8(std::string& out, char32_t c);

// A UTF-16 text as UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace sv
