// What the benchmarks work on: the demo image at each of the four image
// sizes, its decoded graphics and map, and a scratch folder for files.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "rom/bytes.h"
#include "rom/canvas.h"
#include "rom/entrytable.h"
#include "rom/freespace.h"
#include "testsupport/imagebuilder.h"

namespace bench {

constexpr std::array<std::int32_t, 4> kImageSizes = {rom::kSize512K, rom::kSize1M, rom::kSize2M, rom::kSize3M};

// "512kib", "1mib", "2mib" or "3mib": how pair names tell the sizes apart.
std::string SizeName(std::int32_t size);

// The demo plan at `size` bytes and the image built from it.
testsupport::ImagePlan DemoPlanOfSize(std::int32_t size);
rom::Bytes DemoImage(std::int32_t size);

// The map window's canvas: 32 x 256 tiles and a last row never drawn.
constexpr int kMapCanvasWidth = 256;
constexpr int kMapCanvasHeight = 2049;

// The demo's tiles, palettes and map as a load gives them to the map editor.
struct DemoMap {
  rom::TilesAndPalettes graphics;
  rom::EntryTable map;
};
const DemoMap& LoadedDemoMap();

// Draws all 8192 map entries as the map editor's grid does after a load.
void DrawWholeMap(rom::PixelCanvas& canvas, const rom::EntryTable& map, const rom::TilesAndPalettes& graphics);

// A fresh folder for the benchmarks' files, removed with everything in it
// when the run ends. It is made inside `parent`, so that files are synced
// to the disk the user's images would be on.
class WorkFolder {
 public:
  explicit WorkFolder(const std::string& parent);
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;
  ~WorkFolder();
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace bench
