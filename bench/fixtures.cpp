/*
 * Builds demo images of a chosen size, decodes one of them for the drawing and encoding
 * benchmarks, and keeps a temporary folder for the file ones. Each image comes from the same demo
 * plan with only the size replaced. The decoded map is made once and shared, whereas an image is
 * built anew at every call.
 */
#include "bench/fixtures.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "rom/layout.h"
#include "rom/load.h"
#include "rom/render.h"
#include "tools/demo/demoplan.h"

namespace bench {

// The step's name in lower case without spaces: "512kib".
std::string SizeName(std::int32_t size) {
  // The lookup also serves as the check that the size is a known one; anything else throws.
  const rom::SizeStep* step = rom::SizeStepOf(size);
  if (step == nullptr) throw std::invalid_argument("not an image size: " + std::to_string(size));
  std::string name;
  for (const char* c = step->name; *c != '\0'; ++c) {
    // tolower is undefined for negative values, which a plain char can hold, hence the cast to
    // unsigned char.
    if (*c != ' ') name += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  }
  return name;
}

testsupport::ImagePlan DemoPlanOfSize(std::int32_t size) {
  testsupport::ImagePlan plan = demo::DemoPlan();
  plan.size = size;
  return plan;
}

rom::Bytes DemoImage(std::int32_t size) { return testsupport::BuildImage(DemoPlanOfSize(size)); }

const DemoMap& LoadedDemoMap() {
  // Runs at the first call only; later calls return the same object, so callers may keep
  // references to it.
  static const DemoMap map = [] {
    const rom::LoadedRom loaded = rom::DecodeRom(DemoImage(rom::kSize1M), rom::MapLayout());
    return DemoMap{loaded.graphics, rom::EntryTable::FromLoaded(loaded.tables)};
  }();
  return map;
}

void DrawWholeMap(rom::PixelCanvas& canvas, const rom::EntryTable& map, const rom::TilesAndPalettes& graphics) {
  rom::DrawGrid(canvas, map, rom::kMapGrid, graphics);
}

WorkFolder::WorkFolder(const std::string& parent) {
  // Made absolute, so paths from File() always contain a '/' and stay valid if the current folder
  // changes.
  std::string pattern = std::filesystem::absolute(parent).string() + "/vanto-bench-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a folder in " + parent);
  path_ = pattern;
}

WorkFolder::~WorkFolder() {
  // With an error code remove_all reports failure instead of throwing, which a destructor must not
  // do.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace bench
