// Pixel canvases and drawing tilemap entries into them with the loaded
// tiles and palettes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "rom/palette.h"
#include "rom/tileentry.h"
#include "rom/tiles.h"

namespace rom {

// What every view draws from: rebuilt whole at every load.
struct TilesAndPalettes {
  TileSheet sheet;
  PaletteTable palettes{};
};

// A 32-bit top-down pixel buffer; pixel (x, y) is the word 0x00RRGGBB at
// index y * width + x, ready to be shown without conversion.
class PixelCanvas {
 public:
  // All black. A large canvas is fresh memory of the system's, zero
  // already: its pages are touched only where it is drawn.
  PixelCanvas(int width, int height);
  PixelCanvas(const PixelCanvas& other);
  PixelCanvas& operator=(const PixelCanvas& other);
  PixelCanvas(PixelCanvas&& other) noexcept;
  PixelCanvas& operator=(PixelCanvas&& other) noexcept;

  int Width() const { return width_; }
  int Height() const { return height_; }
  std::uint32_t* Bits() { return pixels_.get(); }
  const std::uint32_t* Bits() const { return pixels_.get(); }
  std::uint32_t Pixel(int x, int y) const { return pixels_[Index(x, y)]; }
  void SetPixel(int x, int y, std::uint32_t rgb) { pixels_[Index(x, y)] = rgb; }
  void Fill(std::uint32_t rgb);

 private:
  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
  }
  std::size_t Size() const { return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_); }

  struct Free {
    void operator()(std::uint32_t* pixels) const { std::free(pixels); }
  };
  static std::unique_ptr<std::uint32_t[], Free> Allocate(std::size_t count);

  int width_;
  int height_;
  std::unique_ptr<std::uint32_t[], Free> pixels_;
};

// Tiles 512 and above have no pixels: they show this two-colour pattern
// (ink bars in the middle of each edge, paper in the corners and the
// centre), whatever their palette. It looks the same under either mirror,
// so a tool that mirrors the picture itself shows it the same way.
constexpr std::uint32_t kMissingTileInk = 0xFF00FF;
constexpr std::uint32_t kMissingTilePaper = 0x000000;

// Draws an entry as the 8 x 8 block whose top-left pixel is
// (kTilePixels * column, kTilePixels * row), mirrored horizontally first, then vertically.
// Pixels outside the canvas are not drawn.
void DrawTileEntry(PixelCanvas& canvas, int column, int row, const TileEntry& entry, const TilesAndPalettes& graphics);

}  // namespace rom
