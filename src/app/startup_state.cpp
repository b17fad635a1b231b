// The fixed state the window starts in, whatever the last run left behind.
#include "app/spec_display.h"

namespace sv {

void SpecDisplay::ApplyStartUpState() {
  flags.CwMode = false;
  form.window.setHeight(kSmallHeight);
  form.DCW.setCaption("Decode CW");
  ApplyAnalyzerPresets();
  if (Running) capture.StopCapture();
  SetFftSizeFromBox();
  Running = true;
  form.CmdSwitch.setCaption("Freeze");
  capture.StartCapture();
}

}  // namespace sv
