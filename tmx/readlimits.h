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
  const char* unit;  // what is counted: "bytes", "tilesets"
  const char* of;    // what is limited: "a map file", "a map"
};

struct ReaderLimits {
  Limit mapFile{8LL << 20, "bytes", "a map file"};
  Limit tilesetFile{1LL << 20, "bytes", "a tileset file"};
  Limit tilesets{64, "tilesets", "a map"};
  Limit layers{64, "layers (tile, object and image layers and groups)", "a map"};
  Limit cells{1LL << 16, "cells", "a map"};
  // The text of one layer's data as the XML reader hands it over, character
  // references expanded.
  Limit layerText{4LL << 20, "characters", "one layer's data"};
};

inline constexpr ReaderLimits kReaderLimits{};

// "over the limit of 64 tilesets for a map", with what was found when
// known (a negative `found` is not).
std::string OverLimit(const Limit& limit, long long found = -1);

}  // namespace tmx
