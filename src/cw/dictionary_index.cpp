/*
 * Answers whole-word and prefix tests by binary search over sorted views into a private copy of
 * the dictionary line.
 */
#include "cw/dictionary_index.h"

#include <algorithm>

namespace sv {

void DictionaryIndex::Follow(const std::string& line) {
  if (line == text_) return;
  text_ = line;
  // The old views point into the text just replaced, so both lists must be emptied before
  // refilling.
  closed_.clear();
  afterComma_.clear();
  const std::string_view text(text_);
  size_t comma = text.find(',');
  while (comma != std::string_view::npos) {
    const size_t next = text.find(',', comma + 1);
    // After the last comma next is npos, and substr cuts the oversized count at the line's end: in
    // ",THE,TH" the open TH goes to afterComma_ alone.
    const std::string_view entry = text.substr(comma + 1, next - comma - 1);
    afterComma_.push_back(entry);
    if (next != std::string_view::npos) closed_.push_back(entry);
    comma = next;
  }
  std::sort(closed_.begin(), closed_.end());
  std::sort(afterComma_.begin(), afterComma_.end());
}

bool DictionaryIndex::Contains(std::string_view word) const {
  if (word.find(',') != std::string_view::npos) {
    return text_.find("," + std::string(word) + ",") != std::string::npos;
  }
  return std::binary_search(closed_.begin(), closed_.end(), word);
}

bool DictionaryIndex::HasEntryBeginningWith(std::string_view start) const {
  if (start.find(',') != std::string_view::npos) {
    return text_.find("," + std::string(start)) != std::string::npos;
  }
  // The first entry not below `start` is the one that begins with it, if any does.
  const auto first = std::lower_bound(afterComma_.begin(), afterComma_.end(), start);
  return first != afterComma_.end() && first->starts_with(start);
}

}  // namespace sv
