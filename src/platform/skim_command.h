// The `--skim` command: a recording in, a report of every CW station in it out.
#pragma once

#include <ostream>

#include "app/decode_command_line.h"

namespace sv {

// Skims the recording at its own rate (brought within 8000..192000 Hz) and writes the report to
// `out`, or to the output file (replaced whole). Messages and the progress bar go to `err`.
// Exit status: 0 done; 1 the recording cannot be read or breaks off (the stations heard up to
// there are still reported), or the output file cannot be written; 2 the output file is the
// recording, or the band does not fit the recording's rate.
int RunSkimCommand(const SkimRequest& request, bool progress, std::ostream& out, std::ostream& err);

}  // namespace sv
