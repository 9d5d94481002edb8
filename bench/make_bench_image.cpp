// Writes the demo image at one of the four image sizes, for measuring the
// editors' start-up:  make_bench_image SIZE OUTPUT.smc
#include <exception>
#include <iostream>
#include <string>

#include "bench/fixtures.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_bench_image SIZE OUTPUT.smc\n";
    return 2;
  }
  try {
    const int size = std::stoi(argv[1]);
    bench::SizeName(size);  // refuses any other size
    testsupport::WriteFile(argv[2], bench::DemoImage(size));
  } catch (const std::exception& error) {
    std::cerr << "make_bench_image: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
