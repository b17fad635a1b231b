// Word handling after every character end: word separators, "Seperate" splits, "Gather" joins.
#pragma once

#include <string>

#include "core/main_form.h"
#include "core/ports.h"
#include "cw/decoder_state.h"

namespace sv {

class WordHandler {
 public:
  // Reads form.VScroll2 (word gap), form.SeperateCB and form.CompoundCB.
  WordHandler(Clock& clock, TextPane& pane, const MainForm& form, KeyState& key,
              const SpeedState& speed, WordState& words);
  // The word handling step, run right after the character-end call of DECode.
  void HandleWordEnd();
  // Repairs "6E" -> "THE" and "6I" -> "THI" in the current word and the pane.
  void CheckStuff();

 private:
  Clock& clock_;
  TextPane& pane_;
  const MainForm& form_;
  KeyState& key_;
  const SpeedState& speed_;
  WordState& words_;
};

// The dictionary text: the first line of the file, upper case; empty when the file cannot be read.
std::string ReadDictionary(const std::string& path);

}  // namespace sv
