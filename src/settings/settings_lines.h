// The lines of the settings file, in order: how each value is written and how a field read back
// is applied.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "settings/settings_file.h"

namespace sv {

struct SettingsLine {
  std::string (*write)(const SettingsTarget& target);
  void (*apply)(SettingsTarget& target, std::string_view field);
};

// The 29 lines every reader of the file knows.
std::span<const SettingsLine> StandardLines();
// The opt-in lines that follow line 29; a reader of 29 lines never sees them.
std::span<const SettingsLine> ExtensionLines();

}  // namespace sv
