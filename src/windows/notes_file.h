// "NotesF.txt": the Notes window's place and font, four lines ended by CR LF, in this order:
// left edge and top edge in layout units, the font name, the font size in points. Numbers are
// written in the files' number form (" 1200 ", " 9.75 ").
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/ports.h"

namespace sv {

constexpr const char* kNotesFileName = "NotesF.txt";

// What each line of the file says; a line the file does not reach is absent. The numbers are
// the values of the numbers the lines begin with (0 when a line has none), the name is the
// whole third line as UTF-8. Whether a value is used is the window's decision.
struct NotesFileLines {
  std::optional<double> left;
  std::optional<double> top;
  std::optional<std::string> fontName;
  std::optional<double> fontSize;
};

// Reads the lines from the file's bytes. A line ends at CR LF, at LF alone (a file edited on
// Linux) or at CR alone; lines after the fourth are ignored. Any bytes are safe.
NotesFileLines ParseNotesFile(std::string_view bytes);

// The file's bytes for a window at (left, top) whose text area uses `font`.
std::string FormatNotesFile(double left, double top, const FontChoice& font);

}  // namespace sv
