// Writes the demo image that the editors can be started on: our own art and
// maps, laid out as the game keeps them.
#include <exception>
#include <iostream>

#include "testsupport/imagebuilder.h"
#include "tools/demo/demoplan.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_demo_image OUTPUT.smc\n";
    return 2;
  }
  try {
    testsupport::WriteFile(argv[1], testsupport::BuildImage(demo::DemoPlan()));
  } catch (const std::exception& error) {
    std::cerr << "make_demo_image: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
