// The dictionary file ("dict.txt") as read by the word handling, and the sorted index that
// answers its two questions, checked against a plain search of the line: the index must answer
// exactly like ",W," and ",W" looked up in the text, for any line and any question.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cw/dictionary_index.h"
#include "cw/word_handler.h"
#include "fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const FuzzFile file(data, size);
  const std::string line = sv::ReadDictionary(file.path());
  if (line.find_first_of("\r\n") != std::string::npos) std::abort();

  sv::DictionaryIndex index;
  index.Follow(line);
  // Questions: every piece of the line between two positions picked by the input's own bytes,
  // so that words, prefixes, pieces across commas and the empty word all come up.
  const std::string_view text(line);
  for (size_t i = 0; i + 1 < size && i < 64; i += 2) {
    const size_t from = data[i] % (text.size() + 1);
    const size_t length = data[i + 1] % 12;
    const std::string_view word = text.substr(from, length);
    const bool contains = line.find("," + std::string(word) + ",") != std::string::npos;
    const bool begins = line.find("," + std::string(word)) != std::string::npos;
    if (index.Contains(word) != contains || index.HasEntryBeginningWith(word) != begins)
      std::abort();
  }
  return 0;
}
