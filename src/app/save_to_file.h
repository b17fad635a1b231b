// Saving what the window shows (the plot, the spectrum table, the decoded text) to a file the
// user names: the file is replaced whole or not at all, and a failure is told in a message box.
#pragma once

#include <string>
#include <string_view>

#include "core/ports.h"

namespace sv {

// What the file dialog offers for one kind of saved file.
struct SaveKind {
  const char* title;
  const char* suggestedName;
  const char* filter;
};

inline constexpr SaveKind kSavePicture{"Save Picture", "sonavista-plot.png", "PNG images (*.png)"};
inline constexpr SaveKind kSaveSpectrum{"Save Spectrum", "sonavista-spectrum.csv",
                                        "CSV files (*.csv)"};
inline constexpr SaveKind kSaveText{"Save Text", "sonavista-text.txt", "Text files (*.txt)"};

// Asks for a file name and writes `contents` there. False when the user cancelled or the write
// failed; a failure has then been reported with the reason, and any previous file is untouched.
bool SaveToChosenFile(Dialogs& dialogs, const SaveKind& kind, std::string_view contents);

}  // namespace sv
