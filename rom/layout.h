// Which tables each editor keeps where: the pointer fields that find them,
// how each is stored, and how many entries it holds.
#pragma once

#include <cstddef>
#include <vector>

#include "rom/pointerfields.h"
#include "rom/tilemaprle.h"

namespace rom {

enum class Storage { Raw, Rle };

struct TableLayout {
  const char* name;  // for messages: "the map's low-byte stream"
  PointerField pointer;
  Storage storage;
  std::size_t entries;
};

// The tables one editor loads and saves, in the order they are read,
// erased and written back to back.
struct ProgramLayout {
  const char* name;
  RleReading reading;
  std::vector<TableLayout> tables;
};

constexpr std::size_t kMapEntries = 8192;    // 32 x 256 cells
constexpr std::size_t kBlockEntries = 3328;  // the change table

// The map: its low and its high byte plane, both run-length streams.
const ProgramLayout& MapLayout();
// The change table: raw low bytes, then the high bytes as a stream.
const ProgramLayout& BlockLayout();
// Both, for reserving the tables an editor does not replace on saving.
const std::vector<const ProgramLayout*>& AllLayouts();

}  // namespace rom
