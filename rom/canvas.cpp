#include "rom/canvas.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <utility>

#include "rom/canvas_avx2.h"

namespace rom {

std::unique_ptr<std::uint32_t[], PixelCanvas::Free> PixelCanvas::Allocate(std::size_t count) {
  // calloc, not a zero-filled vector: a block this large comes as pages
  // the system has cleared, and stays untouched until drawn into.
  auto* pixels = static_cast<std::uint32_t*>(std::calloc(std::max<std::size_t>(count, 1), sizeof(std::uint32_t)));
  if (pixels == nullptr) throw std::bad_alloc();
  return std::unique_ptr<std::uint32_t[], Free>(pixels);
}

PixelCanvas::PixelCanvas(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), pixels_(Allocate(Size())) {}

PixelCanvas::PixelCanvas(const PixelCanvas& other)
    : width_(other.width_), height_(other.height_), pixels_(Allocate(other.Size())) {
  std::copy_n(other.Bits(), Size(), Bits());
}

PixelCanvas& PixelCanvas::operator=(const PixelCanvas& other) {
  if (this != &other) *this = PixelCanvas(other);
  return *this;
}

// A canvas moved from is empty.
PixelCanvas::PixelCanvas(PixelCanvas&& other) noexcept
    : width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)),
      pixels_(std::move(other.pixels_)) {}

PixelCanvas& PixelCanvas::operator=(PixelCanvas&& other) noexcept {
  width_ = std::exchange(other.width_, 0);
  height_ = std::exchange(other.height_, 0);
  pixels_ = std::move(other.pixels_);
  return *this;
}

void PixelCanvas::Fill(std::uint32_t rgb) { std::fill_n(Bits(), Size(), rgb); }

namespace {

// Distance of a pixel column or row from the tile's nearer edge, 0..3: the
// placeholder is drawn from it so that a mirror leaves it as it is.
constexpr int FromNearerEdge(int i) { return std::min(i, 7 - i); }

// A missing tile's placeholder as colour indices: 0 paper, 1 ink.
constexpr TilePixels kPlaceholderTile = [] {
  TilePixels tile{};
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      tile[8 * y + x] = static_cast<std::uint8_t>((FromNearerEdge(x) / 2 + FromNearerEdge(y) / 2) % 2);
  return tile;
}();

// The part of an 8 x 8 block that lies inside the canvas, in the block's
// own pixels: columns x0..x1 - 1 of rows y0..y1 - 1.
struct VisiblePart {
  int x0 = 0, x1 = 8, y0 = 0, y1 = 8;
  bool Empty() const { return x0 >= x1 || y0 >= y1; }
};

VisiblePart Clip(std::int64_t left, std::int64_t top, const PixelCanvas& canvas) {
  auto span = [](std::int64_t start, int size) {
    return std::pair{static_cast<int>(std::clamp<std::int64_t>(-start, 0, 8)),
                     static_cast<int>(std::clamp<std::int64_t>(size - start, 0, 8))};
  };
  const auto [x0, x1] = span(left, canvas.Width());
  const auto [y0, y1] = span(top, canvas.Height());
  return VisiblePart{x0, x1, y0, y1};
}

bool WholeTileInside(std::int64_t left, std::int64_t top, const PixelCanvas& canvas) {
  return left >= 0 && top >= 0 && left + 8 <= canvas.Width() && top + 8 <= canvas.Height();
}

// Writes the visible pixels of a tile, one colour per index (only its low
// three bits count); `first` is the canvas pixel of the part's top-left
// corner. Block row y shows tile row y, or 7 - y when mirrored vertically,
// read from the right when mirrored horizontally: the tile is read in
// mirrored order, never copied.
void WriteTile(std::uint32_t* first, std::ptrdiff_t stride, const TilePixels& tile, bool mirrorX, bool mirrorY,
               const TileColours& colours, const VisiblePart& part) {
  for (int y = part.y0; y < part.y1; ++y, first += stride) {
    const std::uint8_t* source = tile.data() + 8 * (mirrorY ? 7 - y : y);
    for (int x = part.x0; x < part.x1; ++x) first[x - part.x0] = colours[source[mirrorX ? 7 - x : x] & 7];
  }
}

// Any tile, whole or in part, with no instructions beyond those every
// x86-64 or other processor has. Kept out of line, so that the common case
// in DrawTileEntry needs no stack frame.
[[gnu::noinline]] void DrawPortably(PixelCanvas& canvas, std::int64_t left, std::int64_t top, const TileEntry& entry,
                                    const TilesAndPalettes& graphics) {
  const VisiblePart part = Clip(left, top, canvas);
  if (part.Empty()) return;
  const std::ptrdiff_t stride = canvas.Width();
  std::uint32_t* first = canvas.Bits() + (top + part.y0) * stride + left + part.x0;
  if (entry.Tile >= kSheetTiles) {
    // The placeholder ignores the palette and looks the same mirrored.
    const TileColours placeholder{kMissingTilePaper, kMissingTileInk};
    WriteTile(first, stride, kPlaceholderTile, false, false, placeholder, part);
    return;
  }
  WriteTile(first, stride, graphics.sheet.tiles[entry.Tile], entry.FlipX, entry.FlipY,
            PaletteColours(graphics.palettes, entry.Palette), part);
}

}  // namespace

void DrawTileEntry(PixelCanvas& canvas, int column, int row, const TileEntry& entry, const TilesAndPalettes& graphics) {
  const std::int64_t left = std::int64_t{kTilePixels} * column;
  const std::int64_t top = std::int64_t{kTilePixels} * row;
  // Nearly every tile drawn lies whole inside its canvas and has pixels.
  if (CanDrawWithAvx2() && entry.Tile < kSheetTiles && WholeTileInside(left, top, canvas)) {
    const std::ptrdiff_t stride = canvas.Width();
    DrawWholeTileAvx2(canvas.Bits() + top * stride + left, stride, entry, graphics);
    return;
  }
  DrawPortably(canvas, left, top, entry, graphics);
}

}  // namespace rom
