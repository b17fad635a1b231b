// Splitting a settings text into its fields, the way the window's files are read: one value after
// the other, not one line after the other.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sv {

// The first `maxFields` fields of `text`. Leading blanks of a field are skipped; a field ends at
// a comma or at the end of its line (CR LF, LF or CR); a field that begins with a double quote
// runs to the next double quote, across line ends, the quotes dropped and the rest of its line up
// to a comma skipped. Reading stops at the end of the text, so an empty text has no field and a
// text without a final line end still gives its last field.
std::vector<std::string> ReadFields(std::string_view text, size_t maxFields);

}  // namespace sv
