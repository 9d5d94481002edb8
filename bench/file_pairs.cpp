// Loading and drawing an image file against reading it, and saving into one
// against writing the same bytes durably.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

#include "bench/datalayer_pairs.h"
#include "bench/fixtures.h"
#include "rom/imagefile.h"
#include "rom/layout.h"
#include "rom/load.h"
#include "rom/relocate.h"

namespace bench {

namespace {

[[noreturn]] void Fail(const std::string& what, const std::string& path) {
  throw std::runtime_error(what + " " + path);
}

// What reading a file costs at least: one read into a fresh buffer.
void ReadWholeFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat status {};
  if (fd < 0 || ::fstat(fd, &status) != 0) Fail("cannot open", path);
  const auto size = static_cast<std::size_t>(status.st_size);
  const std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[size]);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t count = ::read(fd, bytes.get() + done, size - done);
    if (count <= 0) Fail("cannot read", path);
    done += static_cast<std::size_t>(count);
  }
  benchmark::DoNotOptimize(bytes.get());
  ::close(fd);
}

// What replacing a file durably and atomically costs at least: the bytes
// written to a new file beside it and synced, the new file renamed over the
// old one, and the rename synced with the folder.
void WriteDurably(const std::string& folder, const std::string& path, const rom::Bytes& bytes) {
  std::string temporary = path + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) Fail("cannot make", temporary);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t count = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (count <= 0) Fail("cannot write", temporary);
    done += static_cast<std::size_t>(count);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
    Fail("cannot replace", path);
  }
  const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0 || ::fsync(folderFd) != 0) Fail("cannot sync", folder);
  ::close(folderFd);
}

// A save that knows nothing of earlier ones asks nothing either; one that
// asked would not have saved.
void Save(const std::string& path, const std::vector<rom::Bytes>& tables) {
  if (rom::RelocateData(path, rom::MapLayout(), tables)) Fail("a save asked first, saving", path);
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
