#include "app/spec_display.h"

#include "core/numbers.h"
#include "display/peak_readout.h"

namespace sv {

SpecDisplay::SpecDisplay(Platform p, std::string dictionaryPath, std::string settingsPath)
    : platform(p),
      capture(p.wave, p.dialogs, form.cboSRate, kAppTitle),
      spectrumInput(spectrum, form, flags),
      traceMemory(spectrum, form),
      scaler(spectrum, levels, form, points),
      drawer(p.picture1, form, levels, points, spectrum),
      levelControls(form, levels, flags, spectrum, scaler, drawer),
      waterfall(p.picture2, p.picture3, form),
      decoder(p.clock, p.pane, form, morse, key, speed, words),
      wordHandler(p.clock, p.pane, form, key, speed, words),
      detector(p.clock, form, points, flags, key, speed, decoder, wordHandler),
      tuning(form, flags, key, speed, p.pane, drawer, p.clock, p.pump),
      windows(p.dialogs, p.browser, kAppTitle),
      wordPick(p.pane, p.pump, p.keys),
      robust(form, flags, key, p.pane),
      skimmer(form),
      dictionaryPath_(std::move(dictionaryPath)),
      settingsPath_(std::move(settingsPath)) {
  scaler.setBinListener(&detector);
  InstallHandlers();
  robust.InstallHandlers();
}

void SpecDisplay::InstallHandlers() {
  form.CmdSwitch.onClick = [this] { CmdSwitch_Click(); };
  form.Command1.onClick = [this] { QuitRequested = true; };
  form.Check1.onClick = [this] { platform.host.setTopmost(form.Check1.checked()); };
  form.Timer1.onTick = [this] {
    // A message box of the first activation (no audio server, say) dispatches this tick. The
    // loop never returns, so started there it would keep the activation from finishing and the
    // window from showing: it waits for the next tick after the activation.
    if (form.window.visible() && LoopPending && firstActivationDone_) {
      form.Timer1.setEnabled(false);
      LoopPending = false;
      ProcessLoop();
    }
  };
  // The bins get their frequencies from the rate the device records at, also when the Rate
  // box held a typed rate that this opening took over.
  capture.onOpened = [this](uint32_t rate) {
    spectrum.SampleRate = RoundToInt32(rate).value_or(0);
  };
  form.Combo1.onClick = [this] { Combo1_Click(); };
  form.cboSRate.onClick = [this] { cboSRate_Click(); };
  form.cboBins.onClick = [this] { cboBins_Click(); };
  form.SS.onClick = [this] { SS_Click(); };
  form.CR.onClick = [this] { CR_Click(); };
  form.DCW.onClick = [this] { DCW_Click(); };
  windows.AttachMenus(form);
}

void SpecDisplay::Load() {
  words.DictText = ReadDictionary(dictionaryPath_);
  QuitRequested = false;
  LoopPending = true;
  form.Command7.setVisible(false);
  form.Command3.setVisible(false);
  form.Timer1.setEnabled(true);
  morse.MakeChar();
  FillDeviceList();
}

void SpecDisplay::Activate() {
  if (!Activated) {
    LoadItVV();
    Activated = true;
  }
  levels.RefLevel = static_cast<float>(form.scrReflvl.value());
  levels.DbPerDiv = static_cast<float>(form.scrdBdiv.value());
  // An open device keeps the rate it records at; a rate typed since applies at its next opening.
  if (!capture.CaptureOpen)
    spectrum.SampleRate = RoundToInt32(LeadingNumber(form.cboSRate.text())).value_or(0);
  form.scrAVG.setValue(10);
  if (!fftSizesAdded_) {
    for (const char* size : {"16384", "8192", "4096", "2048", "1024", "512", "256", "128", "64"})
      form.cboBins.addItem(size);
    fftSizesAdded_ = true;
  }
  levels.GridColor = Grey(form.scrGridBrightness.value());
  levels.BackColor = Grey(form.scrBckBrightness.value());
  SetFftSizeFromBox();
  drawer.DrawGraticule();
  firstActivationDone_ = true;
}

void SpecDisplay::SetFftSizeFromBox() {
  // The box offers only the nine sizes; any other text keeps the size in use, so the transform
  // and the capture buffer always agree on a power of two from 64 to 16384.
  const double size = LeadingNumber(form.cboBins.text());
  for (double allowed = 64; allowed <= kMaxFftSize; allowed *= 2) {
    if (size == allowed) spectrum.FftSize = size;
  }
  capture.BufferBytes = static_cast<int32_t>(RoundHalfEven(spectrum.FftSize * 2));
}

bool SpecDisplay::ProcessPass() {
  platform.pump.dispatchPending();
  if (QuitRequested) return false;
  if (capture.blockDone()) {
    ProcessBlock();
    platform.pump.dispatchPending();
  } else {
    // Nothing to do until audio arrives or the user acts: sleep until the next event.
    platform.pump.waitForEvent();
  }
  return true;
}

void SpecDisplay::ProcessBlock() {
  // The robust decoder hears the block as it came, before the FFT; the window's own detector
  // stays out of its way meanwhile. It reads the signal from the samples alone, so it needs
  // every one of them in order: a sample lost while the loop was busy would cut a mark.
  const bool robustDecoding = robust.active();
  capture.KeepEverySample(robustDecoding);
  if (robustDecoding) robust.Feed(capture, static_cast<int>(spectrum.FftSize), spectrum.SampleRate);
  if (skimmer.open()) skimmer.Feed(capture, static_cast<int>(spectrum.FftSize), spectrum.SampleRate);
  spectrumInput.GetAudio(capture);
  capture.StartCapture();
  if (robustDecoding) scaler.setBinListener(nullptr);
  DrawSpectrum();
  if (robustDecoding) scaler.setBinListener(&detector);
  if (key.WaterfallLevel == 0) key.WaterfallLevel = 1;
  if (flags.CwMode) waterfall.WaterFall(key.WaterfallLevel);
}

void SpecDisplay::DrawSpectrum() {
  spectrumInput.MergeBlock();
  scaler.ScaleTraces(static_cast<int32_t>(RoundHalfEven(spectrum.FftSize / 2)));
  drawer.DrawTraces(spectrum.TraceColor);
  if (form.chkPeak.checked() && !flags.CwMode) DrawPeakReadout(platform.picture1, spectrum, form);
}

void SpecDisplay::ProcessLoop() {
  while (ProcessPass()) {
  }
  if (!unloaded_) {
    QueryUnload(UnloadMode::FromCode);
    Unload();
  }
  if (onUnloaded) onUnloaded();
}

void SpecDisplay::CmdSwitch_Click() {
  if (flags.CwMode) tuning.FocusPause();
  if (form.CmdSwitch.caption() != "Start") {
    form.CmdSwitch.setCaption("Start");
    if (form.window.visible()) capture.StopCapture();
    Running = false;
  } else {
    form.CmdSwitch.setCaption("Freeze");
    drawer.DrawGraticule();
    if (form.window.visible()) capture.StartCapture();
    Running = true;
  }
}

bool SpecDisplay::QueryUnload(UnloadMode mode) {
  if (capture.CaptureOpen) capture.StopCapture();
  QuitRequested = true;
  return mode == UnloadMode::CloseBox;
}

void SpecDisplay::Unload() {
  if (unloaded_) return;
  QuitRequested = true;
  windows.UnloadAll();  // the Notes window writes its file before the settings file is written
  Activated = false;
  SaveSettings();
  unloaded_ = true;
  form.window.setVisible(false);
}

}  // namespace sv
