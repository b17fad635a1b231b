// Texts of the window's panes as UTF-8, for the files the user saves and the decoded-text log.
#pragma once

#include <string>
#include <string_view>

namespace sv {

// A UTF-16 text as UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace sv
