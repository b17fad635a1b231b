#include "cw/tuning_controls.h"

#include <algorithm>

#include "core/numbers.h"

namespace sv {

namespace {

constexpr double kMinCenterHz = 0;
constexpr double kMaxCenterHz = 3000;
constexpr double kLowestFreqMax = 200;  // the plot never spans less than 100..200 Hz
constexpr double kSeedDashMs = 200;     // a dash of 200 ms: speed figure 19
constexpr int kPauseMs = 50;
constexpr double kPauseFromSecond = 20;

}  // namespace

TuningControls::TuningControls(MainForm& form, DecodeFlags& flags, KeyState& key, SpeedState& speed,
                               TextPane& pane, PlotDrawer& drawer, Clock& clock, EventPump& pump)
    : form_(form),
      flags_(flags),
      key_(key),
      speed_(speed),
      pane_(pane),
      drawer_(drawer),
      clock_(clock),
      pump_(pump) {
  form.Timer2.onTick = [this] { SettleTimer(); };
  form.Command2.onClick = [this] { Sync(); };
  form.Command3.onClick = [this] { SpeedArrow(true); };
  form.Command7.onClick = [this] { SpeedArrow(false); };
  form.Command4.onClick = [this] { LockSpeed(); };
  form.Command5.onClick = [this] { Filter(); };
  form.Command6.onClick = [this] { pane_.setText(u" "); };
  form.Command11.onClick = [this] { Agc(); };
  form.Command8.onMouseDown = [this](MouseButton button) { LockFreq(button); };
  form.Command9.onClick = [this] { FreqArrow(10); };
  form.Command10.onClick = [this] { FreqArrow(-10); };
  form.Thresh.onChange = [this] { ThresholdChanged(); };
  form.CenterF.onChange = [this] { TuningChanged(); };
  form.Picture1.onMouseDown = [this](MouseButton, double x, double y) { PlotClick(x, y); };
  form.scrdBdiv.onGotFocus = [this] {
    if (flags_.CwMode) FocusPause();
  };
}

void TuningControls::FocusPause() {
  if (clock_.secondsSinceMidnight() > kPauseFromSecond) pump_.dispatchFor(kPauseMs);
}

void TuningControls::ResetSpeedEstimate() {
  speed_.DashMs = 0;
  speed_.RefDashMs = 0;
  speed_.DotMs = 0;
  key_.KeyDownTime = 0;
  form_.CWSp.setCaption("0");
  form_.Shape1.setVisible(false);
  form_.CenterF.setValue(1000);
}

void TuningControls::SettleTimer() {
  // One second into decode mode: forget whatever the switch-over transients taught the
  // estimate, re-tune to the default pitch and let the spectrum in.
  ResetSpeedEstimate();
  flags_.SettleHold = false;
  form_.Timer2.setEnabled(false);
}

void TuningControls::Sync() {
  ResetSpeedEstimate();
  speed_.SyncRequest = true;
}

void TuningControls::SpeedArrow(bool faster) {
  if (speed_.DashMs == 0) speed_.DashMs = kSeedDashMs;
  if (speed_.RefDashMs == 0) speed_.RefDashMs = kSeedDashMs;
  const double figure = LeadingNumber(form_.CWSp.caption());
  if (faster ? !(figure <= 50) : !(figure > 0)) return;

  // Ten percent on the reference dash, of which the estimate takes two thirds.
  speed_.RefDashMs *= faster ? 0.9 : 1.1;
  speed_.DashMs = (2 * speed_.RefDashMs + speed_.DashMs) / 3;
  speed_.DotMs = speed_.DashMs / 3;
  // The figure is 3800 / dash ms, close to words per minute (a dash lasts 3600 / wpm ms).
  double s = 0;
  if (speed_.RefDashMs > 0) s = RoundHalfEven(std::min(50 / (speed_.RefDashMs / 76), 50.0));
  form_.CWSp.setCaption(NumberText(s));
  speed_.RefDashMs = speed_.DashMs;
}

void TuningControls::LockSpeed() {
  if (flags_.CwMode) FocusPause();
  if (!form_.Shape1.visible()) {
    form_.Shape1.setVisible(true);
  } else {
    form_.Shape1.setVisible(false);
    speed_.DashMs = 0;  // the next mark seeds the estimate afresh
  }
}

void TuningControls::Filter() {
  if (form_.Shape2.visible()) {
    form_.Shape2.setVisible(false);
    flags_.FilterOn = false;
    if (flags_.CwMode) {
      form_.Picture4.setVisible(false);
      form_.Picture5.setVisible(false);
    }
  } else {
    form_.Shape2.setVisible(true);
    // Grey bands over the plot sides: only the middle is listened to.
    if (form_.Picture1.visible() && flags_.CwMode) {
      form_.Picture4.setVisible(true);
      form_.Picture5.setVisible(true);
    }
    flags_.FilterOn = true;
  }
}

void TuningControls::Agc() {
  flags_.AgcOn = !flags_.AgcOn;
  form_.Shape4.setVisible(flags_.AgcOn);
}

void TuningControls::LockFreq(MouseButton button) {
  // The left button toggles a wide lock; any other button turns an open or wide lock narrow
  // (one latched bin, green lamp). Either button ends a narrow lock, and the lamp shows which.
  const bool left = button == MouseButton::Left;
  const bool wide = flags_.FreqLock && !flags_.NarrowLock;
  const bool narrow = flags_.FreqLock && flags_.NarrowLock;
  bool lock = false;
  bool narrowNext = false;
  Color lamp = kRed;
  if (narrow) {
    lamp = left ? kRed : kGreen;
  } else if (left) {
    lock = !wide;
  } else {
    lock = true;
    narrowNext = true;
    lamp = kGreen;
  }
  flags_.FreqLock = lock;
  flags_.NarrowLock = narrowNext;
  form_.Shape3.setColor(lamp);
  form_.Shape3.setVisible(lock);
  form_.Command9.setVisible(lock);
  form_.Command10.setVisible(lock);
}

void TuningControls::FreqArrow(int stepHz) {
  SetCenterF(form_.CenterF.value() + stepHz);
  flags_.LockBin = 0;  // let the detector latch onto the bin now under the passband
}

void TuningControls::ThresholdChanged() {
  drawer_.DrawGraticule();
  drawer_.DrawThresholdLine();
}

void TuningControls::TuningChanged() {
  const double value = form_.CenterF.value();
  form_.txtFMax.setText(NumberText(value));
  form_.txtFMin.setText(NumberText(value / 2.0));
  if (LeadingNumber(form_.txtFMax.text()) < kLowestFreqMax)
    form_.txtFMax.setText(NumberText(kLowestFreqMax));
}

void TuningControls::PlotClick(double x, double y) {
  if (!(x >= 0 && x <= 1000 && y >= 0 && y <= 1000)) return;
  if (const auto level = RoundToInt32(y)) form_.Thresh.setValue(*level);
  // Tune so that the clicked frequency lands in the middle of the passband.
  const double f0 = LeadingNumber(form_.Label9[0].caption());
  const double f10 = LeadingNumber(form_.Label9[10].caption());
  SetCenterF(RoundHalfEven(f0 + (f10 - f0) * x / 1000 + (f10 - f0) / 2));
}

void TuningControls::SetCenterF(double hz) {
  form_.CenterF.setValue(static_cast<long long>(std::clamp(hz, kMinCenterHz, kMaxCenterHz)));
}

}  // namespace sv
