/*
 * A single index walks the text once: each pass skips blanks, takes a quoted or a plain field,
 * then steps over one delimiter. Two commas in a row therefore give an empty field between them,
 * while a comma at the very end of the text adds none.
 */
#include "settings/field_reader.h"

#include <algorithm>

namespace sv {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}
bool IsLineEnd(char c) {
  return c == '\r' || c == '\n';
}

// Moves past the comma or line end at `i` (CR LF counts as one line end).
void SkipDelimiter(std::string_view text, size_t& i) {
  if (i >= text.size()) return;
  if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
  ++i;
}

}  // namespace

std::vector<std::string> ReadFields(std::string_view text, size_t maxFields) {
  std::vector<std::string> fields;
  size_t i = 0;
  while (i < text.size() && fields.size() < maxFields) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i < text.size() && text[i] == '"') {
      const size_t start = i + 1;
      // Without a closing quote, find gives npos; the minimum turns it into the text's end, so
      // that end + 1 below cannot wrap to zero.
      const size_t end = std::min(text.find('"', start), text.size());
      fields.emplace_back(text.substr(start, end - start));
      i = std::min(end + 1, text.size());
      while (i < text.size() && text[i] != ',' && !IsLineEnd(text[i])) ++i;
    } else {
      const size_t start = i;
      while (i < text.size() && text[i] != ',' && !IsLineEnd(text[i])) ++i;
      fields.emplace_back(text.substr(start, i - start));
    }
    SkipDelimiter(text, i);
  }
  return fields;
}

}  // namespace sv
