/*
 * Delivers a command's finished text first and reports a broken-off recording second, so the
 * partial result is kept, and a failure of either step makes the exit status 1.
 */
#include "platform/command_output.h"

#include "core/safe_file.h"

namespace sv {

int DeliverCommandOutput(const std::string& text, const std::string& outputPath,
                         const std::string& readError, std::ostream& out, std::ostream& err) {
  int status = 0;
  if (outputPath.empty()) {
    out << text << std::flush;
  } else if (const std::string why = ReplaceFile(outputPath, text); !why.empty()) {
    err << "sonavista: cannot write " << outputPath << ": " << why << "\n";
    status = 1;
  }
  if (!readError.empty()) {
    err << "sonavista: " << readError << "\n";
    status = 1;
  }
  return status;
}

}  // namespace sv
