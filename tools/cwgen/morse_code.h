#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cwgen {

// The dot-dash code of one character ("." dot, "-" dash), or nullptr when the character has
// no Morse code. Lower case letters are keyed as upper case.
const char* MorseCodeOf(char c);

// One character to key: its code and whether a word gap (rather than a character gap) comes
// before it.
struct KeyedCharacter {
  std::string code;
  bool wordGapBefore = false;
};

// Splits a text into the characters to key.
// - A run of blanks (space, tab, newline) between two characters is one word gap; blanks at
//   the start and the end key nothing.
// - Characters inside <..> run together into one character without gaps: <BT> keys -...-,
//   <SK> keys ...-.- (any letters work, e.g. <SOS>). A '<' without a closing '>' is skipped.
// - Characters without a Morse code are skipped as if they were not there: "A#B" keys "AB".
std::vector<KeyedCharacter> SplitIntoCharacters(std::string_view text);

}  // namespace cwgen
