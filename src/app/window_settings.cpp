// The window's settings between two runs: read once at the first activation, written at the
// unload.
#include <filesystem>
#include <iostream>

#include "app/spec_display.h"
#include "settings/settings_file.h"

namespace sv {

namespace {

// The file as the user finds it: the full path when the working folder still exists.
std::string ShownPath(const std::string& path) {
  std::error_code error;
  const std::filesystem::path full = std::filesystem::absolute(path, error);
  return error ? path : full.string();
}

}  // namespace

void SpecDisplay::LoadItVV() {
  if (!settingsPath_.empty()) {
    SettingsTarget target{form, capture.DeviceIndex, flags.FreqLock, platform.host, spotForm};
    ReadSettingsFile(settingsPath_, target);
  }
  ApplyStartUpState();
}

void SpecDisplay::SaveSettings() {
  if (!form.window.visible() || settingsPath_.empty()) return;
  const SettingsTarget target{form, capture.DeviceIndex, flags.FreqLock, platform.host, spotForm};
  const std::string error = WriteSettingsFile(settingsPath_, target);
  // The shutdown goes on either way; the previous file is still there.
  if (!error.empty())
    std::cerr << "sonavista: could not save the settings to " << ShownPath(settingsPath_) << ": "
              << error << "\n";
}

}  // namespace sv
