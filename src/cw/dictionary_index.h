// The two dictionary tests on the one-line dictionary ",WORD,WORD,...,": W is a word when ",W,"
// occurs in the line, and some entry begins with W when ",W" occurs. The word handling asks them
// on every character-end event, which the detector raises on most bins of every pass during a
// gap, so they must not scan the whole line each time.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sv {

class DictionaryIndex {
 public:
  DictionaryIndex() = default;
  DictionaryIndex(const DictionaryIndex&) = delete;  // the entries point into text_
  DictionaryIndex& operator=(const DictionaryIndex&) = delete;

  // Indexes `line` unless it is the line already indexed.
  void Follow(const std::string& line);

  // ",W," occurs in the line.
  bool Contains(std::string_view word) const;
  // ",W" occurs in the line.
  bool HasEntryBeginningWith(std::string_view start) const;

 private:
  std::string text_;
  // A text without commas matches only within one entry, so sorted entries answer both tests;
  // a text holding a comma (the decoder writes ",") spans entries and is searched for in full.
  std::vector<std::string_view> closed_;      // entries with a comma before and after
  std::vector<std::string_view> afterComma_;  // the same plus the open entry after the last comma
};

}  // namespace sv
