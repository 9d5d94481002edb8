// vanto: the editors' data layer on the command line.
#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return cli::RunVanto(arguments, std::cout, std::cerr);
}
