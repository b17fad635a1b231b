// The CW tone detector: runs inside the scaling pass, decides bin by bin whether the keyed tone
// is on or off, times the edges and hands mark ends and character ends to the decoder. After
// each pass it moves the display centre to the strongest tone.
#pragma once

#include <cstdint>
#include <string>

#include "core/decode_flags.h"
#include "core/main_form.h"
#include "core/ports.h"
#include "cw/decoder.h"
#include "cw/decoder_state.h"
#include "cw/word_handler.h"
#include "display/plot_points.h"

namespace sv {

class ToneDetector : public BinListener {
 public:
  // Reads the frequency boxes, AltSetup, Thresh, the speed figure CWSp and the speed-lock lamp
  // Shape1; sets Thresh (AGC) and CenterF (re-sync, centre tracking), whose change handling
  // runs at once.
  ToneDetector(Clock& clock, MainForm& form, const PlotPoints& points, DecodeFlags& flags,
               KeyState& key, SpeedState& speed, Decoder& decoder, WordHandler& words);

  void beginPass() override;
  // The detector step for bin i; does nothing outside decode mode.
  void bin(int32_t i) override;
  // Centre tracking; runs in every mode.
  void endPass() override;

 private:
  // The value of a frequency box, parsed again only when its text has changed: the boxes are
  // read for every bin, and a re-tune in the middle of a pass must take effect at the next bin.
  class BoxNumber {
   public:
    explicit BoxNumber(const TextBox& box) : box_(box) {}
    double value();

   private:
    const TextBox& box_;
    std::string text_;
    double value_ = 0;
  };

  double Now() { return static_cast<double>(clock_.tickCount()); }
  bool InPassband();
  void Agc();
  void ToneOnEdge(int32_t i);
  void ToneOffEdge();
  void ReSync();
  void CharacterGap();

  Clock& clock_;
  MainForm& form_;
  const PlotPoints& points_;
  DecodeFlags& flags_;
  KeyState& key_;
  SpeedState& speed_;
  Decoder& decoder_;
  WordHandler& words_;
  BoxNumber fMax_;
  BoxNumber fMin_;
};

}  // namespace sv
