// DECode: classifies marks as dots or dashes against an adaptive speed estimate and turns the
// elements of a character into text in the decoded-text pane.
#pragma once

#include "core/main_form.h"
#include "core/ports.h"
#include "cw/decoder_state.h"
#include "cw/morse_table.h"

namespace sv {

class Decoder {
 public:
  // Reads and writes the speed figure form.CWSp; the speed is locked while form.Shape1 is shown.
  Decoder(Clock& clock, TextPane& pane, MainForm& form, const MorseTable& table, KeyState& key,
          SpeedState& speed, WordState& words);
  // Mark end (key.CharEnd false) or character end (key.CharEnd true). The argument is ignored.
  void DECode(int ignored = 0);

 private:
  Clock& clock_;
  TextPane& pane_;
  MainForm& form_;
  const MorseTable& table_;
  KeyState& key_;
  SpeedState& speed_;
  WordState& words_;
};

}  // namespace sv
