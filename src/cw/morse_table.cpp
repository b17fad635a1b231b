/*
 * Builds the Morse table from two parallel constant lists and turns an entry index into output
 * text. MakeChar must run before WrittenText, since until then the entries are empty strings.
 */
#include "cw/morse_table.h"

#include <cstddef>
#include <string_view>

namespace sv {

namespace {

// Table order. The nine characters "=~<>%+&{}" stand in for prosigns; the backslash is the
// quotation-mark code.
constexpr std::string_view kCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890=~<>%+&{}\\$(),./:;?_@!-";

// Each code sits at its character's index in kCharacters. The code "-.--." occurs twice, at 41 for
// '+' and at 47 for '(', so a search by code gets whichever it meets first.
constexpr std::array<std::string_view, 59> kCodes = {
    ".-",     "-...",    "-.-.",   "-..",    ".",      "..-.",   "--.",   "....",   "..",
    ".---",   "-.-",     ".-..",   "--",     "-.",     "---",    ".--.",  "--.-",   ".-.",
    "...",    "-",       "..-",    "...-",   ".--",    "-..-",   "-.--",  "--..",   ".----",
    "..---",  "...--",   "....-",  ".....",  "-....",  "--...",  "---..", "----.",  "-----",
    "-...-",  ".-.-",    ".-...",  ".-.-.",  "...-.-", "-.--.",  "..-.-", "....--", "...-.",
    ".-..-.", "...-..-", "-.--.",  "-.--.-", "--..--", ".-.-.-", "-..-.", "---...", "-.-.-.",
    "..--..", "..--.-",  ".--.-.", "-.-.--", "-....-"};

// A character added without its code stops the build here.
static_assert(kCharacters.size() == kCodes.size());

struct Prosign {
  char placeholder;
  std::string_view text;
};

// Rows are found by placeholder, so their order is free.
constexpr std::array<Prosign, 9> kProsigns = {{{'=', "<BT>"},
                                               {'~', "<AA>"},
                                               {'<', "<AS>"},
                                               {'>', "<AR>"},
                                               {'%', "<SK>"},
                                               {'&', "<INT>"},
                                               {'+', "<KN>"},
                                               {'{', "<HM>"},
                                               {'}', "<VE>"}}};

}  // namespace

void MorseTable::MakeChar() {
  for (size_t i = 0; i < kCharacters.size(); ++i) {
    MorseChar[i] = std::string(1, kCharacters[i]);
    MorseCode[i] = std::string(kCodes[i]);
  }
}

std::string MorseTable::WrittenText(int i) const {
  // Entries 59 and 60 pass this check but hold empty strings, so they too give empty text.
  if (i < 0 || i >= static_cast<int>(MorseChar.size())) return {};
  const std::string& character = MorseChar[i];
  if (character.size() == 1) {
    for (const Prosign& prosign : kProsigns) {
      if (character[0] == prosign.placeholder) return std::string(prosign.text);
    }
  }
  return character;
}

}  // namespace sv
