// The decoder and the word handling wired to a simulated clock and an in-memory pane, with the
// detector's two calls played by hand.
#pragma once

#include <cstdint>
#include <string>

#include "adapters/memory_text_pane.h"
#include "adapters/simulated_clock.h"
#include "core/main_form.h"
#include "cw/decoder.h"
#include "cw/decoder_state.h"
#include "cw/morse_table.h"
#include "cw/word_handler.h"

namespace sv::test {

struct DecoderRig {
  SimulatedClock clock;
  MemoryTextPane pane;
  MainForm form;
  MorseTable table;
  KeyState key;
  SpeedState speed;
  WordState words;
  Decoder decoder{clock, pane, form, table, key, speed, words};
  WordHandler handler{clock, pane, form, key, speed, words};

  DecoderRig() {
    table.MakeChar();
    clock.set(1'000'000);
  }

  double Now() { return clock.tickCount(); }

  // A key-down of `ms`: the tone-on edge, the mark-end call, then the tone-off edge time.
  void Mark(int64_t ms) {
    key.EdgeTime = key.KeyDownTime = Now();
    key.CharEnd = false;
    clock.advance(ms);
    decoder.DECode(0);
    key.EdgeTime = Now();
  }

  void CharacterEnd() {
    key.CharEnd = true;
    decoder.DECode(0);
  }

  // Decodes `elements` as one character at a character end.
  void DecodeBuffer(const std::string& elements) {
    speed.ElementBuf = elements;
    CharacterEnd();
  }

  // The letters arrive one by one, each followed at once by its character end and the word
  // handling, as the detector does when the gap reaches 0.6 dash.
  void Receive(const std::string& letters) {
    for (char letter : letters) {
      for (int i = 0; i < 59; ++i) {
        if (table.MorseChar[i] == std::string(1, letter)) speed.ElementBuf = table.MorseCode[i];
      }
      key.EdgeTime = Now();
      CharacterEnd();
      handler.HandleWordEnd();
    }
  }

  // Silence long enough for any word gap, then the next character-end event.
  void WordGap() {
    clock.advance(100'000);
    CharacterEnd();
    handler.HandleWordEnd();
  }
};

}  // namespace sv::test
