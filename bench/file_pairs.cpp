// Loading and drawing an image file against reading it, and saving into one
// against writing the same bytes durably.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

#include "bench/datalayer_pairs.h"
#include "bench/filebaselines.h"
#include "bench/fixtures.h"
#include "rom/imagefile.h"
#include "rom/layout.h"
#include "rom/load.h"
#include "rom/save.h"

namespace bench {

namespace {

// A save that knows nothing of earlier ones asks nothing either; one that
// asked would not have saved.
void Save(const std::string& path, const std::vector<rom::Bytes>& tables) {
  if (rom::SaveTables(path, rom::MapLayout(), tables)) throw std::runtime_error("a save asked first, saving " + path);
}

Pair LoadAndDrawPair(const WorkFolder& folder, std::int32_t size) {
  const std::string path = folder.File("load-" + SizeName(size) + ".smc");
  testsupport::WriteFile(path, DemoImage(size));
  auto canvas = std::make_shared<rom::PixelCanvas>(kMapCanvasWidth, kMapCanvasHeight);
  return Pair{"load_draw_" + SizeName(size),
              [path, canvas](benchmark::State& state) {
                for (auto _ : state) {
                  const rom::LoadedRom loaded = rom::LoadRom(path, rom::MapLayout());
                  DrawWholeMap(*canvas, rom::EntryTable::FromLoaded(loaded.tables), loaded.graphics);
                  benchmark::ClobberMemory();
                }
              },
              [path](benchmark::State& state) {
                for (auto _ : state) ReadWholeFile(path);
              }};
}

// Saving the demo map back into its image. A 512 KiB image grows at its
// first save, so that one is put back before every save, untimed.
Pair SavePair(const WorkFolder& folder, std::int32_t size) {
  const std::string path = folder.File("save-" + SizeName(size) + ".smc");
  const std::string copyPath = folder.File("copy-" + SizeName(size) + ".smc");
  const auto original = std::make_shared<const rom::Bytes>(DemoImage(size));
  const testsupport::ImagePlan plan = DemoPlanOfSize(size);
  const auto tables =
      std::make_shared<const std::vector<rom::Bytes>>(std::vector<rom::Bytes>{plan.mapLow, plan.mapHigh});
  testsupport::WriteFile(path, *original);
  Save(path, *tables);
  // The baseline writes as many bytes as a save does.
  const auto saved = std::make_shared<const rom::Bytes>(rom::ReadImageFile(path));
  const bool grows = saved->size() != original->size();
  testsupport::WriteFile(copyPath, *saved);
  const std::string folderPath = copyPath.substr(0, copyPath.rfind('/'));
  return Pair{"save_" + SizeName(size),
              [path, original, tables, grows](benchmark::State& state) {
                for (auto _ : state) {
                  if (grows) {
                    state.PauseTiming();
                    testsupport::WriteFile(path, *original);
                    state.ResumeTiming();
                  }
                  Save(path, *tables);
                }
              },
              [folderPath, copyPath, saved](benchmark::State& state) {
                for (auto _ : state) WriteDurably(folderPath, copyPath, *saved);
              }};
}

}  // namespace

std::vector<Pair> FilePairs(const WorkFolder& folder) {
  std::vector<Pair> pairs;
  for (const std::int32_t size : kImageSizes) pairs.push_back(LoadAndDrawPair(folder, size));
  for (const std::int32_t size : kImageSizes) pairs.push_back(SavePair(folder, size));
  return pairs;
}

}  // namespace bench
