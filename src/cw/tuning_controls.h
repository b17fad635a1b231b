// The tuning buttons of decode mode and the controls behind them: settle timer, Sync, speed
// arrows, Lock Speed, Filter, Clear, AGC, Lock Freq with its frequency arrows, the threshold and
// tuning values, the click on the plot, and the short event-dispatching pause.
#pragma once

#include "core/decode_flags.h"
#include "core/main_form.h"
#include "core/ports.h"
#include "cw/decoder_state.h"
#include "display/plot_drawer.h"

namespace sv {

// The plot spans CenterF / 2 .. CenterF: its middle, the detector's passband, lies at this
// fraction of CenterF.
inline constexpr double kDisplayCentre = 0.75;

class TuningControls {
 public:
  // Installs the handlers of Timer2, Command2..Command11, Thresh, CenterF, Picture1 and the
  // focus of scrdBdiv. Entering and leaving decode mode are composed by the window itself.
  TuningControls(MainForm& form, DecodeFlags& flags, KeyState& key, SpeedState& speed,
                 TextPane& pane, PlotDrawer& drawer, Clock& clock, EventPump& pump);
  TuningControls(const TuningControls&) = delete;
  TuningControls& operator=(const TuningControls&) = delete;

  // Waits 50 ms while dispatching events, so a focus change or a lock settles before the next
  // block; skipped in the first 20 seconds after midnight.
  void FocusPause();

 private:
  void SettleTimer();
  void Sync();
  void SpeedArrow(bool faster);
  void LockSpeed();
  void Filter();
  void Agc();
  void LockFreq(MouseButton button);
  void FreqArrow(int stepHz);
  void ThresholdChanged();
  void TuningChanged();
  void PlotClick(double x, double y);
  // CenterF only takes 0..3000 Hz: anything beyond goes to the nearest end.
  void SetCenterF(double hz);
  void ResetSpeedEstimate();

  MainForm& form_;
  DecodeFlags& flags_;
  KeyState& key_;
  SpeedState& speed_;
  TextPane& pane_;
  PlotDrawer& drawer_;
  Clock& clock_;
  EventPump& pump_;
};

}  // namespace sv
