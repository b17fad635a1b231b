// The settings file ("SpecDisplay.pos") as the window reads it at its first activation, each
// value through its control's own handling, followed by a short session: a few blocks of a tone
// in analyzer mode and in decode mode, then Close, which writes the file back. Whatever the file
// held, the window starts with a usable transform size, rate and place, processes sound without
// a fault, and what it writes reads back unchanged at the next start.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <span>
#include <sstream>
#include <vector>

#include "../unit/app/app_rig.h"

namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void Write(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Hands the device blocks of a steady 1000 Hz tone, each followed by one pass of the loop.
void Record(sv::AppRig& rig, int blocks) {
  static const std::vector<int16_t> tone = [] {
    std::vector<int16_t> samples(16384);  // the largest block
    for (size_t i = 0; i < samples.size(); ++i)
      samples[i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 1000.0 * i / 48000));
    return samples;
  }();
  const auto length = static_cast<size_t>(std::clamp(rig.app.capture.BufferBytes / 2, 1, 16384));
  for (int block = 0; block < blocks; ++block) {
    rig.wave.deliver(std::span(tone).first(length));
    if (!rig.app.ProcessPass()) return;
  }
}

bool PowerOfTwoFftSize(double size) {
  for (double allowed = 64; allowed <= 16384; allowed *= 2)
    if (size == allowed) return true;
  return false;
}

// Starts a window on `contents` as its settings file; with `session`, records in both modes
// before the Close. Returns the file the Close wrote.
std::string StartAndClose(const uint8_t* contents, size_t size, bool session) {
  sv::AppRig rig;
  const std::string path = rig.folder.file("SpecDisplay.pos");
  Write(path, contents, size);
  rig.startUp();
  const sv::Rect place = rig.form.window.rect();
  if (!PowerOfTwoFftSize(rig.app.spectrum.FftSize) || rig.app.spectrum.SampleRate <= 0 ||
      !(place.y >= 0 && place.y <= rig.host.screenHeightUnits) || !(place.x >= 0))
    std::abort();
  if (session) {
    Record(rig, 2);
    rig.form.DCW.click();
    Record(rig, 8);
    rig.form.DCW.click();
  }
  rig.form.Command1.click();
  rig.app.ProcessLoop();
  if (!rig.app.unloaded()) std::abort();
  return Read(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string written = StartAndClose(data, size, true);
  const std::string rewritten =
      StartAndClose(reinterpret_cast<const uint8_t*>(written.data()), written.size(), false);
  if (written.empty() || rewritten != written) std::abort();
  return 0;
}
