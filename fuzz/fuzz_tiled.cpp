// Tiled's files as `vanto import` reads them: a map and a tileset beside it
// through the same read, size check and conversion into a table. Either
// the map is refused with a message, or it becomes the whole table it
// stands for, and that table turned back into a map and read again is the
// same table.
//
// Input: the map file's bytes up to the first NUL byte (which no XML file
// holds), then the bytes of "extra.tsx". The nine tilesets an export writes
// lie beside them, so a map may name those too.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "cli/tiledtables.h"
#include "fuzz/fuzzinput.h"
#include "rom/bytes.h"
#include "rom/entrytable.h"
#include "rom/layout.h"
#include "tmx/tilemap.h"
#include "tmx/tmxfile.h"

namespace {

std::string& Folder() {
  static std::string folder;
  return folder;
}

void WriteWhole(const std::string& path, const std::uint8_t* data, std::size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  FUZZ_REQUIRE(fd >= 0);
  for (std::size_t done = 0; done < size;) {
    const ssize_t count = ::write(fd, data + done, size - done);
    FUZZ_REQUIRE(count > 0);
    done += static_cast<std::size_t>(count);
  }
  ::close(fd);
}

rom::EntryTable EmptyTable(cli::TiledTable kind) { return rom::EntryTable(cli::LayoutOf(kind).tables.front().entries); }

void ReadAndConvert(const std::string& mapPath) {
  cli::TiledFile file;
  try {
    file = cli::ReadTiledFile(mapPath);
  } catch (const tmx::TmxError& refusal) {
    FUZZ_REQUIRE(refusal.what()[0] != '\0');
    return;
  } catch (const cli::ImportError& refusal) {
    FUZZ_REQUIRE(refusal.what()[0] != '\0');
    return;
  }
  rom::EntryTable table = EmptyTable(file.kind);
  try {
    cli::FromTiled(file.map, file.kind, table);
  } catch (const cli::ImportError& refusal) {
    FUZZ_REQUIRE(refusal.what()[0] != '\0');
    FUZZ_REQUIRE(table == EmptyTable(file.kind));  // nothing changed
    return;
  }
  rom::EntryTable again = EmptyTable(file.kind);
  cli::FromTiled(cli::ToTiled(table, file.kind), file.kind, again);
  FUZZ_REQUIRE(again == table);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
  std::string pattern = std::string(base) + "/fuzz_tiled.XXXXXX";
  FUZZ_REQUIRE(::mkdtemp(pattern.data()) != nullptr);
  Folder() = pattern;
  for (const tmx::TilesetRef& ref : cli::ExportedTilesets())
    tmx::WriteTileset(Folder() + "/" + ref.source, ref.tileset);
  std::atexit([] { std::filesystem::remove_all(Folder()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto* split = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
  const std::size_t mapSize = split ? static_cast<std::size_t>(split - data) : size;
  const std::string mapPath = Folder() + "/map.tmx";
  WriteWhole(mapPath, data, mapSize);
  const std::size_t rest = split ? size - mapSize - 1 : 0;
  WriteWhole(Folder() + "/extra.tsx", split ? split + 1 : data, rest);
  ReadAndConvert(mapPath);
  return 0;
}
