// Texts of the small 8-bit files the window keeps (settings, notes). A file written on Windows
// holds its texts in Windows-1252; the program's own texts are UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace sv {

// The bytes of a text read from such a file, as UTF-8: bytes that already form valid UTF-8 (a
// file written here) are taken as they are, any others as Windows-1252 (a file written on
// Windows).
std::string FileTextToUtf8(std::string_view bytes);

// A UTF-8 text as the bytes to write: Windows-1252 when every character has a place in it, so
// the file reads the same on Windows; otherwise UTF-8 unchanged, so that no character is lost.
// ASCII is the same in both.
std::string Utf8ToFileText(std::string_view text);

}  // namespace sv
