// DECode: classifies marks as dots or dashes against an adaptive speed estimate and turns the
// elements of a character into text in the decoded-text pane.
#pragma once

#include <string>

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
  double Now() { return static_cast<double>(clock_.tickCount()); }
  // Follows the keying speed at a mark end; false when the speed figure cannot be computed,
  // which ends the call.
  bool TrackSpeed();
  // One decode attempt on ElementBuf: whole character, else two characters run together.
  void DecodeCharacter();
  void WriteWholeCharacter(int i);
  void WritePair(const std::string& x, const std::string& y);

  Clock& clock_;
  TextPane& pane_;
  MainForm& form_;
  const MorseTable& table_;
  KeyState& key_;
  SpeedState& speed_;
  WordState& words_;
};

}  // namespace sv
