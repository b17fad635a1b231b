// The settings file ("SpecDisplay.pos") as the window reads it at its first activation, each
// value through its control's own handling, followed by a short session: a few blocks of a tone
// in analyzer mode and in decode mode, then Close, which writes the file back. Whatever the file
// held, the window starts with a usable transform size, rate and place, processes sound without
// a fault, and what it writes reads back unchanged at the next start.
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "adapters/fake_dialogs.h"
#include "adapters/fake_event_pump.h"
#include "adapters/memory_text_pane.h"
#include "adapters/recording_canvas.h"
#include "adapters/recording_key_sender.h"
#include "adapters/scripted_wave_input.h"
#include "adapters/simulated_clock.h"
#include "app/spec_display.h"

namespace {

// The file every run reads and writes: one per process, in a folder of its own that goes when
// the fuzzer ends.
const std::string& SettingsPath() {
  static char folder[] = "/tmp/sonavista_fuzz.XXXXXX";  // outlives every exit handler
  static const std::string path = [] {
    if (!::mkdtemp(folder)) std::abort();
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    });
    return std::string(folder) + "/SpecDisplay.pos";
  }();
  return path;
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void Write(const std::string& path, std::string_view contents) {
  std::ofstream(path, std::ios::binary)
      .write(contents.data(), static_cast<std::streamsize>(contents.size()));
}

// The window's logic with in-memory adapters and a sound card of three inputs. The canvases
// draw nothing: drawing runs, but the fuzzer's time goes to the file rather than to recording
// thousands of lines.
struct Window {
  sv::ScriptedWaveInput wave{{"Card A", "Card B", "Card C"}, "Default input device"};
  sv::SimulatedClock clock;
  sv::FakeEventPump pump;
  sv::NullCanvas picture1{300}, picture2{300}, picture3{300};
  sv::MemoryTextPane pane;
  sv::FakeDialogs dialogs;
  sv::FakeWindowHost host;
  sv::RecordingHelpBrowser browser;
  sv::RecordingKeySender keys;
  sv::SpecDisplay app{sv::Platform{wave, clock, pump, picture1, picture2, picture3, pane, dialogs,
                                   host, browser, keys},
                      "/nonexistent/dict.txt", SettingsPath()};

  // Load, show, first activation: the window as the user first sees it.
  void startUp() {
    clock.setSecondsSinceMidnight(12 * 3600);
    app.Load();
    app.form.window.setVisible(true);
    app.Activate();
  }

  // Hands the device blocks of a steady 1000 Hz tone, each followed by one pass of the loop.
  void record(int blocks) {
    static const std::vector<int16_t> tone = [] {
      std::vector<int16_t> samples(16384);  // the largest block
      for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 1000.0 * i / 48000));
      return samples;
    }();
    const auto length = static_cast<size_t>(std::clamp(app.capture.BufferBytes / 2, 1, 16384));
    for (int block = 0; block < blocks; ++block) {
      wave.deliver(std::span(tone).first(length));
      if (!app.ProcessPass()) return;
    }
  }

  // Close, as the button does: the loop leaves and unloads the window, which writes its file.
  void close() {
    app.form.Command1.click();
    app.ProcessLoop();
    if (!app.unloaded()) std::abort();
  }
};

bool PowerOfTwoFftSize(double size) {
  for (double allowed = 64; allowed <= 16384; allowed *= 2)
    if (size == allowed) return true;
  return false;
}

// Starts a window on `contents` as its settings file; with `session`, records in both modes
// before the Close. Returns the file the Close wrote.
std::string StartAndClose(std::string_view contents, bool session) {
  Write(SettingsPath(), contents);
  Window window;
  window.startUp();
  const sv::Rect place = window.app.form.window.rect();
  if (!PowerOfTwoFftSize(window.app.spectrum.FftSize) || window.app.spectrum.SampleRate <= 0 ||
      !(place.y >= 0 && place.y <= window.host.screenHeightUnits) || !(place.x >= 0))
    std::abort();
  if (session) {
    window.record(2);
    window.app.form.DCW.click();
    window.record(8);
    window.app.form.DCW.click();
  }
  window.close();
  return Read(SettingsPath());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string written =
      StartAndClose(std::string_view(reinterpret_cast<const char*>(data), size), true);
  if (written.empty() || StartAndClose(written, false) != written) std::abort();
  return 0;
}
