// Choice of input device, sample rate and FFT size, and the setup panel.
#include "app/spec_display.h"
#include "core/numbers.h"

namespace sv {

void SpecDisplay::FillDeviceList() {
  form.Combo1.clearItems();
  form.Combo1.addItem(platform.wave.defaultDeviceText());
  for (const std::string& name : platform.wave.deviceNames()) form.Combo1.addItem(name);
}

void SpecDisplay::DeviceLost(int code) {
  capture.StopCapture();
  platform.dialogs.message(platform.wave.errorText(code), kAppTitle);
}

void SpecDisplay::Combo1_Click() {
  if (!Activated) return;
  capture.DeviceIndex = static_cast<int16_t>(form.Combo1.listIndex() - 1);
  capture.StopCapture();
  capture.CaptureOpen = false;
  capture.StartCapture();
}

void SpecDisplay::cboSRate_Click() {
  // Like a size change: a device that is open, also one opened by the device list or the setup
  // panel while frozen, is reopened at the new rate, so that the plot's frequencies stay those
  // of the sound it records.
  const bool captureWasOn = Running || capture.CaptureOpen;
  if (captureWasOn) capture.StopCapture();
  spectrum.SampleRate = RoundToInt32(LeadingNumber(form.cboSRate.text())).value_or(0);
  if (form.window.visible() && captureWasOn) capture.StartCapture();
}

void SpecDisplay::cboBins_Click() {
  const bool captureWasOn = Running || capture.CaptureOpen;
  if (captureWasOn) capture.StopCapture();
  SetFftSizeFromBox();
  if (form.window.visible() && captureWasOn) capture.StartCapture();
}

void SpecDisplay::SS_Click() {
  if (!Activated) return;
  if (form.window.rect().width >= 6000) {
    form.window.setWidth(kSmallWidth);
    form.window.setHeight(kSmallHeight);
    form.SS.setCaption("Setup");
    return;
  }
  form.window.setWidth(kLargeWidth);
  form.window.setHeight(kLargeHeight);
  form.SS.setCaption("Close Setup");
  const int entry = capture.DeviceIndex + 1;
  form.Combo1.select(entry);
  if (entry >= 0 && entry < static_cast<int>(form.Combo1.items().size()))
    form.Combo1.setText(form.Combo1.items()[static_cast<size_t>(entry)]);
  capture.StopCapture();
  capture.CaptureOpen = false;
  capture.StartCapture();
}

}  // namespace sv
