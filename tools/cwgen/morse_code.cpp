/*
 * Turns text into dot-dash strings in one pass, looking each character up in a constant table.
 * SplitIntoCharacters builds every code through MorseCodeOf, and a null result there means the
 * character adds nothing. The only state carried along the pass is whether a blank has been seen
 * since the last keyed character.
 */
#include "cwgen/morse_code.h"

namespace cwgen {
namespace {

struct CodeEntry {
  char character;
  const char* code;
};

// International Morse code (ITU-R M.1677) plus the decoder's own spellings: the backslash
// stands for the quotation-mark code, so decoded text keys back to the same sound.
constexpr CodeEntry kCodes[] = {
    {'A', ".-"},     {'B', "-..."},   {'C', "-.-."},    {'D', "-.."},    {'E', "."},
    {'F', "..-."},   {'G', "--."},    {'H', "...."},    {'I', ".."},     {'J', ".---"},
    {'K', "-.-"},    {'L', ".-.."},   {'M', "--"},      {'N', "-."},     {'O', "---"},
    {'P', ".--."},   {'Q', "--.-"},   {'R', ".-."},     {'S', "..."},    {'T', "-"},
    {'U', "..-"},    {'V', "...-"},   {'W', ".--"},     {'X', "-..-"},   {'Y', "-.--"},
    {'Z', "--.."},   {'1', ".----"},  {'2', "..---"},   {'3', "...--"},  {'4', "....-"},
    {'5', "....."},  {'6', "-...."},  {'7', "--..."},   {'8', "---.."},  {'9', "----."},
    {'0', "-----"},  {'.', ".-.-.-"}, {',', "--..--"},  {'?', "..--.."}, {'/', "-..-."},
    {'=', "-...-"},  {'+', ".-.-."},  {'-', "-....-"},  {'(', "-.--."},  {')', "-.--.-"},
    {':', "---..."}, {';', "-.-.-."}, {'\'', ".----."}, {'"', ".-..-."}, {'\\', ".-..-."},
    {'@', ".--.-."}, {'!', "-.-.--"}, {'$', "...-..-"}, {'_', "..--.-"},
};

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

const char* MorseCodeOf(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  for (const auto& entry : kCodes) {
    // The pointer is to a string literal, so it stays valid for the whole run.
    if (entry.character == c) return entry.code;
  }
  return nullptr;
}

std::vector<KeyedCharacter> SplitIntoCharacters(std::string_view text) {
  std::vector<KeyedCharacter> characters;
  bool blankSeen = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (IsBlank(c)) {
      blankSeen = true;
      continue;
    }
    std::string code;
    if (c == '<') {
      const std::size_t close = text.find('>', i + 1);
      // Only the '<' is dropped here; the text after it is still keyed, so "<AB" gives A and B.
      if (close == std::string_view::npos) continue;
      for (std::size_t k = i + 1; k < close; ++k) {
        if (const char* part = MorseCodeOf(text[k])) code += part;
      }
      // Stops on the '>' so that the loop's ++i moves past it, even when the brackets held nothing
      // to key.
      i = close;
    } else if (const char* single = MorseCodeOf(c)) {
      code = single;
    }
    // Leaves blankSeen as it is, so "A # B" still gets its word gap before B.
    if (code.empty()) continue;
    // The empty() test keeps leading blanks from marking a gap before the first character.
    characters.push_back({code, blankSeen && !characters.empty()});
    blankSeen = false;
  }
  return characters;
}

}  // namespace cwgen
