// The settings file "SpecDisplay.pos": the main window's settings between two runs, one value per
// line in a fixed order, read once at the first activation and written at every exit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/main_form.h"
#include "core/ports.h"
#include "core/spot_form.h"

namespace sv {

constexpr const char* kSettingsFileName = "SpecDisplay.pos";

// What the file stores and restores: the window's controls, two of its variables, the screen
// that bounds a restored window position, and the Skimmer window's spot panel.
struct SettingsTarget {
  MainForm& form;
  int16_t& DeviceIndex;
  bool& FreqLock;
  const WindowHost& host;
  SpotForm& spots;
};

// The file's contents from the controls' values: 29 lines and the opt-in lines after them, each
// ended by CR LF; texts in Windows-1252 where it holds them.
std::string SettingsText(const SettingsTarget& target);

// Applies the fields of a file's contents, in line order, each through its control so that the
// control's own handling runs. A value the control refuses, or one that fits no 16-bit integer,
// leaves the control as it was, and reading goes on. Fields beyond the known lines are ignored.
void ApplySettings(std::string_view contents, SettingsTarget& target);

// Reads the file at `path` and applies it; a missing, unreadable or empty file applies nothing.
void ReadSettingsFile(const std::string& path, SettingsTarget& target);

// Replaces the file at `path` so that a failed write keeps the previous one; returns the reason in
// the system's words when it failed, else an empty text.
std::string WriteSettingsFile(const std::string& path, const SettingsTarget& target);

}  // namespace sv
