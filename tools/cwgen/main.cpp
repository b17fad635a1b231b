#include <iostream>

#include "cwgen/command_line.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return cwgen::RunCwgen(args, std::cout, std::cerr);
}
