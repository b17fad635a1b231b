// The `--spectrum` command: a recording in, its final trace out as a table and/or a picture.
#pragma once

#include <ostream>

#include "app/decode_command_line.h"

namespace sv::ui {

// Runs the analyzer over the recording and writes the files asked for, each replaced whole or
// not at all. Messages and the progress bar go to `err`. Exit status: 0 done; 1 the recording
// cannot be read, holds no sound or breaks off, or a file cannot be written (nothing is written
// for a recording that cannot be analysed to its end); 2 an output file is the recording.
// The picture needs a QApplication.
int RunSpectrumCommand(const SpectrumRequest& request, bool progress, std::ostream& err);

}  // namespace sv::ui
