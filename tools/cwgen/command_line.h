#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cwgen/cw_generator.h"

namespace cwgen {

struct CommandLine {
  Options options;
  std::string outPath;
  std::string text;  // the TEXT arguments joined by single spaces
  bool help = false;
  std::string error;  // empty when the arguments were understood
};

// Reads the cwgen arguments (without the program name). Arguments starting with "--" are
// options until a lone "--"; everything else is text.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// `program` is the name the command was started by: "cwgen" in the build tree,
// "sonavista-cwgen" where it is installed beside the program.
std::string UsageText(const std::string& program = "cwgen");

// The whole cwgen command. Exit status: 0 written, 1 the file could not be written,
// 2 wrong arguments (the usage text goes to err). Messages start with `program`.
int RunCwgen(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             const std::string& program = "cwgen");

}  // namespace cwgen
