// What a recovery file holds: one editor's unsaved edits to one image, with
// its tables as the image held them when the editor last loaded or saved
// it, so that after a crash the edits can be put back, and told apart from
// changes the image took on disk since.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rom/bytes.h"

namespace rom {

struct Recovery {
  std::string program;         // the editor: "mapworks", "blockworks"
  std::string image;           // the image's resolved path
  std::int64_t writtenAt = 0;  // milliseconds since 1970-01-01 00:00 UTC
  std::vector<Bytes> loaded;   // the editor's tables, in its layout's order, as last loaded or saved
  std::vector<Bytes> edited;   // the same tables as edited

  bool operator==(const Recovery&) const = default;
};

// The file's bytes: a line naming what it is, then the fields, each length
// first, and a hash of all that to tell a damaged file.
Bytes EncodeRecovery(const Recovery& recovery);
// Throws RomError when the bytes are no recovery file or a damaged one.
Recovery DecodeRecovery(ByteView bytes);

}  // namespace rom
