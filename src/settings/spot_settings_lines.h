// The spot panel's lines of the settings file, from line 38 on (lines 33 to 37 belong to the
// Skimmer window). A reader of 29 lines, or of the lines before 38, never sees them.
#pragma once

#include <cstddef>
#include <span>

#include "settings/settings_lines.h"

namespace sv {

constexpr size_t kFirstSpotLine = 38;

std::span<const SettingsLine> SpotLines();

}  // namespace sv
