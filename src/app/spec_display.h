// SpecDisplay: the main window's logic. It owns the controls and the state of every subsystem,
// composes them, and runs the start-up, the one processing loop and the shutdown.
#pragma once

#include <functional>
#include <string>

#include "app/robust_mode.h"
#include "app/skimmer_mode.h"
#include "audio/capture.h"
#include "audio/spectrum.h"
#include "audio/spectrum_state.h"
#include "audio/trace_memory.h"
#include "core/decode_flags.h"
#include "core/main_form.h"
#include "core/ports.h"
#include "core/spot_form.h"
#include "cw/decoder.h"
#include "cw/decoder_state.h"
#include "cw/morse_table.h"
#include "cw/tone_detector.h"
#include "cw/tuning_controls.h"
#include "cw/word_handler.h"
#include "cw/word_pick.h"
#include "display/level_controls.h"
#include "display/plot_drawer.h"
#include "display/plot_points.h"
#include "display/trace_scaler.h"
#include "display/waterfall.h"
#include "windows/auxiliary_windows.h"

namespace sv {

constexpr const char* kAppTitle = "Sonavista";

// What the window's logic needs from the platform.
struct Platform {
  WaveInput& wave;
  Clock& clock;
  EventPump& pump;
  Canvas& picture1;  // the spectrum plot
  Canvas& picture2;  // the waterfall strip
  Canvas& picture3;  // the strip's hidden copy
  TextPane& pane;    // the decoded-text pane
  Dialogs& dialogs;
  WindowHost& host;
  HelpBrowser& browser;  // the Spectrum Help window's
  KeySender& keys;       // types a clicked word into the logger
};

// Unload modes of a close request.
enum class UnloadMode { CloseBox = 0, FromCode = 1, System = 2 };

class SpecDisplay {
 public:
  // An empty settings path runs without a settings file (the headless decoder).
  explicit SpecDisplay(Platform platform, std::string dictionaryPath = "dict.txt",
                       std::string settingsPath = "SpecDisplay.pos");
  SpecDisplay(const SpecDisplay&) = delete;
  SpecDisplay& operator=(const SpecDisplay&) = delete;

  // ---- Life cycle ----
  void Load();      // before the window is first shown
  void Activate();  // first showing, and on return from another window of the program
  // One pass of the processing loop; false once it should end.
  bool ProcessPass();
  void ProcessLoop();
  // Close request; returns true when the close is cancelled.
  bool QueryUnload(UnloadMode mode);
  void Unload();
  bool unloaded() const { return unloaded_; }
  // Called once the window has been unloaded by the loop, so the shell can end the program.
  std::function<void()> onUnloaded;

  // The input failed on its own (unplugged, audio server gone): capture closes and the user is
  // told; the next opening (Start, a device or rate choice, the setup panel) tries again.
  void DeviceLost(int code);

  // ---- Input selection ----
  void FillDeviceList();
  void cboSRate_Click();
  void cboBins_Click();

  // ---- Modes ----
  // ---- Settings ----
  void LoadItVV();      // the settings file, then the fixed start-up state
  void SaveSettings();  // the settings file, at the unload
  void CR_Click();      // scope view toggle
  void EnterDecodeMode();
  void LeaveDecodeMode();

  // DrawSpectrum: decibels and trace mode, then scaling and drawing.
  void DrawSpectrum();
  void Redraw() { levelControls.Redraw(); }

  MainForm form;
  Platform platform;
  // The Skimmer window's spot panel: kept here, so that its settings outlive the window.
  SpotForm spotForm;

  // Flags of the window.
  bool QuitRequested = false;
  bool LoopPending = false;
  bool Activated = false;
  bool Running = false;

  // Subsystem state.
  DecodeFlags flags;
  SpectrumState spectrum;
  PlotPoints points;
  LevelState levels;
  KeyState key;
  SpeedState speed;
  WordState words;
  MorseTable morse;

  // Subsystems.
  Capture capture;
  Spectrum spectrumInput;
  TraceMemory traceMemory;
  TraceScaler scaler;
  PlotDrawer drawer;
  LevelControls levelControls;
  Waterfall waterfall;
  Decoder decoder;
  WordHandler wordHandler;
  ToneDetector detector;
  TuningControls tuning;
  AuxiliaryWindows windows;  // Notes, About, CW Help, Spectrum Help
  WordPick wordPick;
  RobustMode robust;
  SkimmerMode skimmer;  // the Skimmer window's logic

 private:
  void InstallHandlers();
  void CmdSwitch_Click();
  void Combo1_Click();
  void SS_Click();
  void DCW_Click();
  void SetFftSizeFromBox();
  // The analyzer's sampling, range and scale, shared by the start-up state and the end of
  // decode mode.
  void ApplyAnalyzerPresets();
  void ApplyStartUpState();
  void ProcessBlock();

  std::string dictionaryPath_;
  std::string settingsPath_;
  bool unloaded_ = false;
  bool fftSizesAdded_ = false;
  bool firstActivationDone_ = false;
};

}  // namespace sv
