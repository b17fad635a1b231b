// Switching between the spectrum analyzer and CW decode mode, and the scope view toggle.
#include "app/spec_display.h"
#include "core/numbers.h"

namespace sv {

namespace {
constexpr double kDecodeHeight = 8370;
// Place of the text pane while the plot is shown. With the plot hidden, the pane takes the plot's
// own rectangle instead.
constexpr Rect kPaneBelowPlot = {300, 4455, 4350, 3045};
}  // namespace

void SpecDisplay::DCW_Click() {
  // The caption is the toggle's state, so this text must stay identical to the one LeaveDecodeMode
  // sets; with any other caption a click leaves decode mode.
  if (form.DCW.caption() == "Decode CW")
    EnterDecodeMode();
  else
    LeaveDecodeMode();
}

void SpecDisplay::EnterDecodeMode() {
  form.window.setWidth(kSmallWidth);
  for (Button* b : {&form.Command5, &form.Command11, &form.Command2, &form.Command6, &form.Command4,
                    &form.Command7, &form.Command3, &form.Command8})
    b->setVisible(true);
  // LeaveDecodeMode hides the marks but does not clear the lock, AGC and filter flags, so each
  // mark comes back here only if its flag is still set.
  if (flags.FreqLock) {
    form.Shape3.setVisible(true);
    form.Command9.setVisible(true);
    form.Command10.setVisible(true);
  }
  if (flags.AgcOn) form.Shape4.setVisible(true);
  if (flags.FilterOn) form.Shape2.setVisible(true);
  form.CWSp.setVisible(true);
  form.Label13.setVisible(true);
  form.Shape1.setVisible(false);
  form.RichTextBox1.setVisible(true);
  form.Label14.setVisible(true);
  form.VScroll2.setVisible(true);

  flags.SettleHold = true;
  form.Timer2.setEnabled(true);
  robust.Restart();

  speed.DashMs = 0;
  speed.RefDashMs = 0;
  speed.DotMs = 0;
  key.KeyDownTime = 0;
  form.CWSp.setCaption("0");

  form.window.setHeight(kDecodeHeight);
  flags.CwMode = true;
  form.DCW.setCaption("Stop Decode");

  // Receiver presets.
  const bool alt = form.AltSetup.checked();
  // A bin is 48000 / 256 = 187.5 Hz wide and a block lasts 5.3 ms; the alternative setup gives
  // 11025 / 128 = 86 Hz and 11.6 ms. Each box gets its text before its handler is called, because
  // the handler reads the value from there.
  form.cboBins.setText(alt ? "128" : "256");
  cboBins_Click();
  form.scrReflvl.setValue(0);
  form.cboSRate.setText(alt ? "11025" : "48000");
  cboSRate_Click();
  form.txtFMax.setText(alt ? "920" : "1000");
  form.txtFMin.setText(alt ? "460" : "500");
  form.CrossIt.setValue(500);
  // The passband centre is 0.75 x this value, which is the middle of the plotted range: 750 Hz for
  // 500..1000, or 690 Hz for 460..920.
  form.CenterF.setValue(alt ? 920 : 1000);
  form.scrdBdiv.setValue(5);
  if (alt) form.scrReflvl.setValue(-10);
  form.SlowCpu.setValue(alt ? 1 : 0);

  form.Thresh.setValue(880);
  form.Picture2.setVisible(true);
  speed.DashMs = 0;

  // Capture restart: decode mode always runs.
  if (Running) capture.StopCapture();
  SetFftSizeFromBox();
  form.CmdSwitch.setCaption("Freeze");
  drawer.DrawGraticule();
  if (form.window.visible()) capture.StartCapture();
  Running = true;

  // Layout: put the pane in the plot's place, then let the scope toggle show the plot again.
  form.Picture1.setVisible(false);
  form.Picture2.setVisible(false);
  const Rect plot = form.Picture1.rect();
  form.RichTextBox1.setRect(plot);
  form.window.setHeight(5010);
  // With this caption CR_Click takes its showing branch: it brings the plot back, moves the pane
  // from the plot's rectangle to kPaneBelowPlot and raises the height from 5010 to 8370.
  form.CR.setCaption("View Scope");
  for (Label& label : form.Label9) label.setVisible(false);
  CR_Click();
}

void SpecDisplay::LeaveDecodeMode() {
  for (Control* c : std::initializer_list<Control*>{
           &form.Command5, &form.Command11, &form.Command2, &form.Command6, &form.Command4,
           &form.Command7, &form.Command3, &form.Command8, &form.Command9, &form.Command10,
           &form.Shape3, &form.CWSp, &form.Label13, &form.Shape2, &form.Shape4, &form.Shape1,
           &form.RichTextBox1, &form.Label14, &form.VScroll2})
    c->setVisible(false);
  flags.CwMode = false;
  form.window.setHeight(kSmallHeight);
  form.DCW.setCaption("Decode CW");

  ApplyAnalyzerPresets();

  form.Picture1.setVisible(true);
  form.RichTextBox1.setRect(kPaneBelowPlot);
  form.CR.setCaption("Hide Scope");
  for (Label& label : form.Label9) label.setVisible(true);

  // The buffer must match the new size whenever the device is open.
  const bool captureWasOn = Running || capture.CaptureOpen;
  // A frozen display whose device is closed stays closed, unlike on entry, where capture starts
  // for any visible window.
  if (captureWasOn) capture.StopCapture();
  SetFftSizeFromBox();
  if (form.window.visible() && captureWasOn) capture.StartCapture();
}

// Toggles on the button's caption. Either way the bins box gets decode mode's size, and
// cboBins_Click reopens the device if it was in use.
void SpecDisplay::CR_Click() {
  const char* size = form.AltSetup.checked() ? "128" : "256";
  if (form.CR.caption() == "Hide Scope") {
    for (PictureBox* p : {&form.Picture1, &form.Picture2, &form.Picture4, &form.Picture5})
      p->setVisible(false);
    form.cboBins.setText(size);
    cboBins_Click();
    const Rect plot = form.Picture1.rect();
    form.RichTextBox1.setRect(plot);
    form.window.setHeight(5080);
    form.CR.setCaption("View Scope");
    for (Label& label : form.Label9) label.setVisible(false);
    return;
  }
  // Hiding the scope removes these two whatever the filter's state, so they return only while it
  // is on.
  if (flags.FilterOn) {
    form.Picture4.setVisible(true);
    form.Picture5.setVisible(true);
  }
  form.cboBins.setText(size);
  cboBins_Click();
  form.window.setHeight(kDecodeHeight);
  form.Picture1.setVisible(true);
  form.Picture2.setVisible(true);
  waterfall.RestoreFromCopy();
  form.RichTextBox1.setRect(kPaneBelowPlot);
  form.CR.setCaption("Hide Scope");
  for (Label& label : form.Label9) label.setVisible(true);
}

void SpecDisplay::ApplyAnalyzerPresets() {
  form.cboBins.setText("4096");
  form.cboSRate.setText("48000");
  // Set directly rather than through cboSRate_Click, so the device is not reopened here;
  // LeaveDecodeMode restarts capture afterwards. A bin becomes 48000 / 4096 = 11.7 Hz wide.
  spectrum.SampleRate = 48000;
  form.CrossIt.setValue(500);
  form.CenterF.setValue(1000);
  form.scrdBdiv.setValue(10);
  SetFftSizeFromBox();
  // The waterfall strip only moves in decode mode; a still strip over the analyzer's plot would
  // hide the top of the spectrum, so it goes with the grey bands.
  for (PictureBox* p : {&form.Picture2, &form.Picture4, &form.Picture5}) p->setVisible(false);
  form.Shape2.setVisible(false);
  form.Shape4.setVisible(false);
  form.txtFMax.setText("3000");
  form.txtFMin.setText("0");
}

}  // namespace sv
