// The `--decode` command: a recording in, its decoded text out.
#pragma once

#include <ostream>

#include "app/decode_command_line.h"

namespace sv {

// Decodes the recording and writes the text to `out`, or to the output file (replaced whole).
// Messages, the gain chosen and the progress bar go to `err`. Exit status: 0 done; 1 the
// recording cannot be read or breaks off in the middle (the text decoded up to there is still
// written, then the error), or the output file cannot be written; 2 the output file is the
// recording.
int RunDecodeCommand(const DecodeRequest& request, std::ostream& out, std::ostream& err);

}  // namespace sv
