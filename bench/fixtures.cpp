#include "bench/fixtures.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "rom/layout.h"
#include "rom/load.h"
#include "rom/render.h"
#include "tools/demo/demoplan.h"

namespace bench {

std::string SizeName(std::int32_t size) {
  switch (size) {
    case rom::kSize512K: return "512kib";
    case rom::kSize1M: return "1mib";
    case rom::kSize2M: return "2mib";
    case rom::kSize3M: return "3mib";
    default: throw std::invalid_argument("not an image size: " + std::to_string(size));
  }
}

testsupport::ImagePlan DemoPlanOfSize(std::int32_t size) {
  testsupport::ImagePlan plan = demo::DemoPlan();
  plan.size = size;
  return plan;
}

rom::Bytes DemoImage(std::int32_t size) { return testsupport::BuildImage(DemoPlanOfSize(size)); }

const DemoMap& LoadedDemoMap() {
  static const DemoMap map = [] {
    const rom::LoadedRom loaded = rom::DecodeRom(DemoImage(rom::kSize1M), rom::MapLayout());
    return DemoMap{loaded.graphics, rom::EntryTable::FromLoaded(loaded.tables)};
  }();
  return map;
}

void DrawWholeMap(rom::PixelCanvas& canvas, const rom::EntryTable& map, const rom::GraphicsSet& graphics) {
  rom::DrawGrid(canvas, map, rom::kMapGrid, graphics);
}

WorkFolder::WorkFolder(const std::string& parent) {
  std::string pattern = std::filesystem::absolute(parent).string() + "/vanto-bench-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a folder in " + parent);
  path_ = pattern;
}

WorkFolder::~WorkFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace bench
