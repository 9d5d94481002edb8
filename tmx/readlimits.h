// The most the reader of Tiled's files takes, in one place. Each limit lies
// far beyond what this project's maps need (a 32 x 256 map of two layers
// and nine tilesets, some hundred kilobytes as Tiled saves it), and each
// refusal names the limit it met, so that a file is never decoded into
// more than a few megabytes.
#pragma once

#include <string>

namespace tmx {

struct Limit {
  long long most;
  const char* counted;  // what is counted, as "bytes in a map file"
};

struct ReaderLimits {
  Limit mapFile{8LL << 20, "bytes in a map file"};
  Limit tilesetFile{1LL << 20, "bytes in a tileset file"};
  Limit tilesets{64, "tilesets in a map"};
  Limit layers{64, "layers in a map (tile, object and image layers and groups)"};
  Limit cells{1LL << 16, "cells in a map"};
  // The text of one layer's data as the XML reader hands it over, character
  // references expanded.
  Limit layerText{4LL << 20, "characters in one layer's data"};
};

inline constexpr ReaderLimits kReaderLimits{};

// "over the limit of 64 tilesets in a map", with what was found when known
// (a negative `found` is not known).
std::string OverLimit(const Limit& limit, long long found = -1);

}  // namespace tmx
