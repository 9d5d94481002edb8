#include "bench/view/region_pairs.h"

#include <QApplication>
#include <QMouseEvent>
#include <QUndoStack>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "bench/fixtures.h"
#include "editor/brushtool.h"
#include "editor/filltool.h"
#include "editor/gridview.h"
#include "editor/tabledocument.h"
#include "rom/render.h"
#include "rom/stamp.h"
#include "rom/tileentry.h"

namespace bench {

namespace {

constexpr std::size_t kCells = rom::kMapEntries;
// Two entries the demo's graphics draw; each edit swaps one for the other
// everywhere, so that every cell changes every time.
constexpr std::uint16_t kFirst = 0x0028;
constexpr std::uint16_t kSecond = 0x1829;

// The map view over a map of one entry, every row drawn, as after a load
// and a look at the whole map. The undo history keeps one step: the steps
// of a long run would otherwise fill the memory.
struct EditedMap {
  EditedMap(editor::Tool& tool, rom::EntryTable map) {
    graphics = LoadedDemoMap().graphics;
    document.undoStack()->setUndoLimit(1);
    document.replaceTable(std::move(map));
    view.resize(800, 600);
    view.setTool(&tool);
    view.canvas();
  }
  // A left click at the top-left cell.
  void click() {
    const QPointF at(4, 4);
    QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &release);
  }
  std::uint16_t next() { return document.table().At(0) == kFirst ? kSecond : kFirst; }

  rom::TilesAndPalettes graphics;
  editor::TableDocument document{kCells};
  editor::GridView view{document, graphics, rom::kMapGrid};
};

void Measure(benchmark::State& state, EditedMap& map) {
  const rom::EntryTable& table = map.document.table();
  for (auto _ : state) {
    const std::uint16_t first = table.At(0);
    const std::uint16_t last = table.At(kCells - 1);
    map.click();
    if (table.At(0) == first || table.At(kCells - 1) == last) {
      state.SkipWithError("the edit did not change every cell");
      break;
    }
  }
}

// Writing and drawing the same 8192 cells with the same entries as the
// edit, nothing else: `first` and `second` in turn, as the edit alternates
// between them (drawing varied and mirrored tiles costs more than one tile).
Body PlainLoop(std::vector<std::uint16_t> first, std::vector<std::uint16_t> second) {
  auto table = std::make_shared<rom::EntryTable>(kCells);
  auto canvas = std::make_shared<rom::PixelCanvas>(rom::kTilePixels * 32, rom::kTilePixels * 256);
  auto words = std::make_shared<std::pair<std::vector<std::uint16_t>, std::vector<std::uint16_t>>>(std::move(first),
                                                                                                   std::move(second));
  return [table, canvas, words](benchmark::State& state) {
    const rom::TilesAndPalettes& graphics = LoadedDemoMap().graphics;
    bool firstNext = true;
    for (auto _ : state) {
      const std::vector<std::uint16_t>& next = firstNext ? words->first : words->second;
      firstNext = !firstNext;
      for (std::size_t i = 0; i < kCells; ++i) {
        table->Set(i, next[i]);
        rom::DrawGridCell(*canvas, *table, rom::kMapGrid, {static_cast<int>(i % 32), static_cast<int>(i / 32)},
                          graphics);
      }
      benchmark::ClobberMemory();
    }
  };
}

Pair FillPair() {
  auto tool = std::make_shared<editor::FillTool>();
  rom::EntryTable plain(kCells);
  for (std::size_t i = 0; i < kCells; ++i) plain.Set(i, kFirst);
  auto map = std::make_shared<EditedMap>(*tool, std::move(plain));
  EditedMap* edited = map.get();
  map->view.brushSource = [edited] {
    return editor::StampBrush{rom::Stamp(edited->next()), QStringLiteral("Fill"), false};
  };
  return {"fill_map", [tool, map](benchmark::State& state) { Measure(state, *map); },
          PlainLoop(std::vector<std::uint16_t>(kCells, kFirst), std::vector<std::uint16_t>(kCells, kSecond))};
}

// The stamps are the demo's map and the same map with every entry
// mirrored, each covering the whole map, one pasted over the other.
Pair PastePair() {
  auto tool = std::make_shared<editor::BrushTool>();
  const rom::EntryTable& demo = LoadedDemoMap().map;
  std::vector<std::uint16_t> words;
  std::vector<std::uint16_t> mirroredWords;
  rom::EntryTable start(kCells);
  for (std::size_t i = 0; i < kCells; ++i) {
    words.push_back(demo.At(i));
    mirroredWords.push_back(static_cast<std::uint16_t>(demo.At(i) ^ rom::kFlipXBit));
    start.Set(i, mirroredWords.back());
  }
  const rom::Stamp stamp(32, 256, words);
  const rom::Stamp mirrored(32, 256, mirroredWords);
  auto map = std::make_shared<EditedMap>(*tool, std::move(start));
  EditedMap* edited = map.get();
  map->view.brushSource = [edited, stamp, mirrored] {
    return editor::StampBrush{edited->document.table().At(0) == stamp.At(0, 0) ? mirrored : stamp,
                              QStringLiteral("Paste"), true};
  };
  return {"paste_32x256", [tool, map](benchmark::State& state) { Measure(state, *map); },
          PlainLoop(std::move(words), std::move(mirroredWords))};
}

}  // namespace

std::vector<Pair> RegionPairs() { return {FillPair(), PastePair()}; }

}  // namespace bench
