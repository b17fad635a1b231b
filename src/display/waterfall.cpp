#include "display/waterfall.h"

#include <cmath>

#include "core/numbers.h"

namespace sv {

namespace {

constexpr int WaterfallScaleHeight = 64;
constexpr int WaterfallLogGain = 6;
constexpr int WaterfallColorStep = 12;
constexpr int WaterfallColorBase = 128;
constexpr int kStrokeTop = WaterfallScaleHeight - 19;  // the band lies in the lower third
constexpr int kStrokeBottom = WaterfallScaleHeight - 16;
constexpr float kStep = 2;  // pixels per stroke
constexpr int kPenWidth = 3;

}  // namespace

Waterfall::Waterfall(Canvas& picture2, Canvas& picture3, const MainForm& form)
    : picture2_(picture2), picture3_(picture3), form_(form) {}

void Waterfall::WaterFall(int16_t& level) {
  if (form_.CmdSwitch.caption() == "Start") return;  // frozen: the tape stands still
  const int limit = form_.SlowCpu.checked() ? 1 : 2;
  if (level == 0) level = 1;

  const int width = picture2_.pixelWidth();
  picture2_.setScale(0, 0, width, WaterfallScaleHeight);

  if (++WaterfallSkipCount < limit) return;
  WaterfallSkipCount = 0;

  // Levels below 1 never come from the detector; they draw as key up instead of taking the
  // logarithm of nothing.
  const double gain = level > 1 ? WaterfallLogGain * std::log(static_cast<double>(level)) : 0;
  const auto k = static_cast<int16_t>(RoundHalfEven(gain));
  level = k;

  if (!WaterfallStarted) {
    picture2_.moveTo(WaterfallX, kStrokeBottom);
    WaterfallStarted = true;
    return;
  }

  if (static_cast<float>(width - kStep) > WaterfallX) {
    WaterfallX += kStep;
  } else {
    picture3_.copyImageFrom(picture2_);
    picture2_.scrollLeft(kStep);
  }

  int grey = WaterfallColorBase - 10 * WaterfallColorStep + WaterfallColorStep * k;
  if (grey > 255) grey = 255;
  const Color color = Grey(grey);
  picture2_.setPenWidth(kPenWidth);
  picture2_.lineTo(WaterfallX, kStrokeTop, color);
  picture2_.lineTo(WaterfallX, kStrokeBottom, color);
}

void Waterfall::RestoreFromCopy() {
  picture2_.copyImageFrom(picture3_);
}

}  // namespace sv
