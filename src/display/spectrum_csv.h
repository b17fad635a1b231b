// The spectrum as a table for a spreadsheet: one line per bin inside the displayed frequency
// range, with a point as decimal separator whatever the locale.
#pragma once

#include <string>
#include <string_view>

#include "audio/spectrum_state.h"
#include "core/main_form.h"

namespace sv {

// A comment line (sample rate, FFT size, trace mode, `time`), a header line, then per bin
// inside txtFMin..txtFMax: frequency in Hz, trace 1 in dB, and trace 2 in dB once one is stored.
std::string SpectrumCsv(const SpectrumState& spectrum, const MainForm& form, std::string_view time);

}  // namespace sv
