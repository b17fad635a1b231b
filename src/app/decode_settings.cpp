#include "app/decode_settings.h"

#include <algorithm>

#include "app/spec_display.h"
#include "core/numbers.h"
#include "cw/tuning_controls.h"

namespace sv {

namespace {

constexpr double kParisDotMs = 1200;  // a dot lasts 1200 / wpm ms
constexpr double kHighestFigure = 50;

void PressLockFreqUntil(SpecDisplay& display, bool narrow) {
  // Lock Freq steps through unlocked, wide and narrow with the left and right buttons; two
  // presses reach any state from any other.
  const MouseButton button = narrow ? MouseButton::Right : MouseButton::Left;
  for (int press = 0; press < 2; ++press) {
    if (display.flags.FreqLock && display.flags.NarrowLock == narrow) return;
    display.form.Command8.mouseDown(button);
  }
}

void SetSpeed(SpecDisplay& display, double wpm) {
  SpeedState& speed = display.speed;
  speed.DashMs = 3 * kParisDotMs / wpm;
  speed.DotMs = speed.DashMs / 3;
  speed.RefDashMs = speed.DashMs;
  speed.RefDotMs = speed.DotMs;
  // The figure the decoder shows for a dash of that length: 3800 / ms.
  const double figure = RoundHalfEven(std::min(50 / (speed.DashMs / 76), kHighestFigure));
  display.form.CWSp.setCaption(NumberText(figure));
}

}  // namespace

void ApplyDecodeSettings(SpecDisplay& display, const DecodeSettings& settings) {
  MainForm& form = display.form;
  if (settings.space) form.VScroll2.setValue(*settings.space);
  if (settings.threshold) form.Thresh.setValue(*settings.threshold);
  if (settings.agc && !display.flags.AgcOn) form.Command11.click();
  if (settings.lockFreq) {
    // Tune first, then lock, as on the window: the passband's centre is the plot's middle.
    form.CenterF.setValue(
        static_cast<long long>(RoundHalfEven(settings.lockFreq->hz / kDisplayCentre)));
    PressLockFreqUntil(display, settings.lockFreq->narrow);
  }
  if (settings.filter && !display.flags.FilterOn) form.Command5.click();
  if (settings.lockSpeedWpm) {
    if (display.robust.active()) {
      // Held first, so that the robust decoder's re-read at the new speed keeps it.
      if (!form.Shape1.visible()) form.Command4.click();
      display.robust.SetSpeed(*settings.lockSpeedWpm);
    } else {
      SetSpeed(display, *settings.lockSpeedWpm);
      if (!form.Shape1.visible()) form.Command4.click();
    }
  }
  if (settings.separate) form.SeperateCB.setValue(1);
  if (settings.noGather) form.CompoundCB.setValue(0);
}

}  // namespace sv
