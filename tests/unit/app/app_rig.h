// The window's logic with in-memory adapters and a scripted sound card with three inputs.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "adapters/fake_dialogs.h"
#include "adapters/fake_event_pump.h"
#include "adapters/memory_text_pane.h"
#include "adapters/recording_canvas.h"
#include "adapters/recording_key_sender.h"
#include "adapters/scripted_wave_input.h"
#include "adapters/simulated_clock.h"
#include "app/spec_display.h"

namespace sv {

// A fresh folder for the files the window reads and writes, removed with everything in it.
struct ScratchFolder {
  ScratchFolder() {
    char pattern[] = "/tmp/sonavista_app.XXXXXX";
    path = ::mkdtemp(pattern) ? pattern : "/nonexistent";
  }
  ~ScratchFolder() { std::filesystem::remove_all(path, ignored); }
  std::string file(const std::string& name) const { return path + "/" + name; }
  std::string path;
  std::error_code ignored;
};

struct AppRig {
  ScratchFolder folder;
  ScriptedWaveInput wave{{"Card A", "Card B", "Card C"}, "Default input device"};
  SimulatedClock clock;
  FakeEventPump pump;
  RecordingCanvas picture1, picture2, picture3;
  MemoryTextPane pane;
  FakeDialogs dialogs;
  FakeWindowHost host;
  RecordingHelpBrowser browser;
  RecordingKeySender keys;
  SpecDisplay app{
      Platform{wave, clock, pump, picture1, picture2, picture3, pane, dialogs, host, browser, keys},
      "/nonexistent/dict.txt", folder.file("SpecDisplay.pos")};
  MainForm& form = app.form;

  // Load, show, first activation: the window as the user first sees it.
  void startUp() {
    clock.setSecondsSinceMidnight(12 * 3600);
    app.Load();
    form.window.setVisible(true);
    app.Activate();
  }
  std::vector<WaveCall> callsNamed(const std::string& name) const {
    std::vector<WaveCall> found;
    for (const WaveCall& call : wave.calls())
      if (call.name == name) found.push_back(call);
    return found;
  }
  void chooseRate(const std::string& rate) {
    for (size_t i = 0; i < form.cboSRate.items().size(); ++i)
      if (form.cboSRate.items()[i] == rate) form.cboSRate.choose(static_cast<int>(i));
  }
  void chooseSize(const std::string& size) {
    for (size_t i = 0; i < form.cboBins.items().size(); ++i)
      if (form.cboBins.items()[i] == size) form.cboBins.choose(static_cast<int>(i));
  }
};

}  // namespace sv
