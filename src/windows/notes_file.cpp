/*
 * Converts between the notes file's bytes and its values. The parser cuts one line after another
 * off the front and assigns each by its position, so the formatter must write them in the same
 * order.
 */
#include "windows/notes_file.h"

#include "core/code_page.h"
#include "core/numbers.h"

namespace sv {

NotesFileLines ParseNotesFile(std::string_view bytes) {
  NotesFileLines lines;
  // An empty line still counts and sets its field; only when the bytes run out do the remaining
  // fields stay unset.
  for (int index = 0; index < 4 && !bytes.empty(); ++index) {
    const size_t end = bytes.find_first_of("\r\n");
    const std::string_view line = bytes.substr(0, end);
    size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
    // CR LF is one line end: in "5\r\n7" the CR is at 1 and next moves from 2 to 3, so "7"
    // follows. Otherwise the LF would read as an empty line and shift the later values.
    if (end != std::string_view::npos && bytes[end] == '\r' && next < bytes.size() &&
        bytes[next] == '\n')
      ++next;
    bytes.remove_prefix(next);
    switch (index) {
      case 0:
        lines.left = LeadingNumber(line);
        break;
      case 1:
        lines.top = LeadingNumber(line);
        break;
      case 2:
        lines.fontName = FileTextToUtf8(line);
        break;
      case 3:
        lines.fontSize = LeadingNumber(line);
        break;
    }
  }
  return lines;
}

std::string FormatNotesFile(double left, double top, const FontChoice& font) {
  return FileNumberText(static_cast<float>(left)) + "\r\n" +
         FileNumberText(static_cast<float>(top)) + "\r\n" + Utf8ToFileText(font.family) + "\r\n" +
         FileNumberText(font.pointSize) + "\r\n";
}

}  // namespace sv
