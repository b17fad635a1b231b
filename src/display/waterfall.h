// The keying strip of decode mode: every drawn call adds a short grey stroke at the right end of
// Picture2, bright while the key is down and almost black while it is up, and once the strip is
// full it scrolls left two pixels per stroke, like a moving tape.
#pragma once

#include <cstdint>

#include "core/main_form.h"
#include "core/ports.h"

namespace sv {

class Waterfall {
 public:
  // picture2 is the visible strip; picture3 is its never shown copy of the same size.
  Waterfall(Canvas& picture2, Canvas& picture3, const MainForm& form);

  // One processed block. `level` is the detector's tone height (0..35, 1 = key up); the drawn
  // call writes back its log-scaled value.
  void WaterFall(int16_t& level);

  // The strip takes back the copy's image (when the scope is shown again).
  void RestoreFromCopy();

 private:
  Canvas& picture2_;
  Canvas& picture3_;
  const MainForm& form_;
  bool WaterfallStarted = false;  // the pen has been placed
  float WaterfallX = 0;           // pen column in pixels
  int16_t WaterfallSkipCount = 0;
};

}  // namespace sv
