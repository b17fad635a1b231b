// The Morse table: codes of dots and dashes and the characters they stand for, with the nine
// prosigns written as their texts.
#pragma once

#include <array>
#include <string>

namespace sv {

struct MorseTable {
  std::array<std::string, 61> MorseCode;
  std::array<std::string, 61> MorseChar;

  // Fills entries 0..58; 59 and 60 stay empty.
  void MakeChar();
  // The text written for entry i: its character, or the prosign text for a placeholder.
  std::string WrittenText(int i) const;
};

}  // namespace sv
