// How a headless command hands over what it made: to standard output or, with --output, into a
// file replaced whole; and how a recording that broke off is still reported after it.
#pragma once

#include <ostream>
#include <string>

namespace sv {

// Writes `text` to `out`, or to `outputPath` when one is given, then says `readError` if the
// recording broke off. Gives the exit status: 0, or 1 when the file could not be written or
// the recording was not read to its end.
int DeliverCommandOutput(const std::string& text, const std::string& outputPath,
                         const std::string& readError, std::ostream& out, std::ostream& err);

}  // namespace sv
