// Writes the demo image that the editors can be started on: our own art and
// maps, laid out as the game keeps them.
#include <cstring>
#include <exception>
#include <iostream>

#include "testsupport/imagebuilder.h"
#include "tools/demo/demoplan.h"

namespace {

constexpr const char* kUsage =
    "usage: make_demo_image OUTPUT.smc\n"
    "Writes a demo ROM image of our own drawing for the two editors.\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::cout << kUsage;
    return 0;
  }
  // An option is never taken for the name of the image to write.
  const bool optionGiven = argc == 2 && argv[1][0] == '-';
  if (argc != 2 || optionGiven) {
    if (optionGiven) std::cerr << "make_demo_image: unknown option " << argv[1] << '\n';
    std::cerr << kUsage;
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
