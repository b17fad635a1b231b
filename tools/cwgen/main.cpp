#include <iostream>
#include <string>

#include "cwgen/command_line.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // Messages carry the name the command was started by (installed, it is "sonavista-cwgen").
  std::string program = argc > 0 ? argv[0] : "cwgen";
  program = program.substr(program.find_last_of('/') + 1);
  return cwgen::RunCwgen(args, std::cout, std::cerr, program);
}
