// Graphics of the target game: the compressed graphics files, the 3-bit
// planar tiles of the overworld graphics set, tilemap entries, the overworld
// palettes and the pixel canvases everything is drawn into.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace rom {

// One decoded 8 x 8 tile: colour indices 0..7, row-major, top row first.
using TilePixels = std::array<std::uint8_t, 64>;

constexpr int kSheetTiles = 512;
// The overworld set: files 28, 29, 8 and 30 give tiles 0-127, 128-255,
// 256-383 and 384-511.
constexpr std::array<unsigned, 4> kOverworldGraphicsFiles{28, 29, 8, 30};
constexpr std::size_t kGraphicsQuarterSize = 3072;  // 128 tiles of 24 bytes
constexpr std::size_t kGraphicsScratchSize = 4 * kGraphicsQuarterSize;

struct TileSheet {
  std::array<TilePixels, kSheetTiles> tiles{};
};

// The graphics file pointer tables: low, high and bank bytes 50 apart.
constexpr std::int32_t kGraphicsLowTable = 15250;
constexpr std::int32_t kGraphicsHighTable = 15300;
constexpr std::int32_t kGraphicsBankTable = 15350;

// File offset of a graphics file's compressed stream. Throws RomError when
// the pointer tables lie past the end of the image.
std::int64_t GraphicsFileOffset(std::span<const std::uint8_t> image, unsigned fileNumber);

// Decompresses the stream at `fileOffset` into `output`, whose first byte is
// the base of copy offsets. Output past the end of `output` is dropped, copy
// sources outside it read as 0, and the end of the image ends the stream as
// the end marker would. Returns the sum of all announced chunk lengths.
std::uint32_t DecompressGraphics(std::span<const std::uint8_t> image, std::int64_t fileOffset,
                                 std::span<std::uint8_t> output);

// Decodes the 24 bytes at source[24 * index] (planes 0/1 interleaved by row,
// then plane 2) into `destination`.
void DecodeTile3bpp(TilePixels& destination, std::span<const std::uint8_t> source, int index);

// Builds the 512-tile sheet from four graphics files, one per 3072-byte
// quarter of a zeroed scratch buffer (a file may run on into the next one).
TileSheet LoadGraphicsSet(std::span<const std::uint8_t> image, const std::array<unsigned, 4>& files);

// An unpacked tilemap entry (vhopppcc cccccccc).
struct TileEntry {
  bool FlipX = false;
  bool FlipY = false;
  bool Priority = false;
  std::uint8_t Palette = 0;  // 0..7
  std::uint16_t Tile = 0;    // 0..1023; only 0..511 have pixels
};

struct PackedEntry {
  std::uint8_t high = 0;
  std::uint8_t low = 0;
};

TileEntry UnpackTileEntry(std::uint8_t high, std::uint8_t low);
// Priority is never stored; Palette and Tile are confined to their 3 and 10
// bits, so no field spills into its neighbours.
PackedEntry PackTileEntry(const TileEntry& entry);

void MirrorTileX(TilePixels& destination, const TilePixels& source);
void MirrorTileY(TilePixels& destination, const TilePixels& source);

struct Bgr {
  std::uint8_t blue = 0;
  std::uint8_t green = 0;
  std::uint8_t red = 0;
  bool operator==(const Bgr&) const = default;
};

// 16 rows of 16 colours.
using PaletteTable = std::array<Bgr, 256>;

// BGR555 word (bits 0-4 red, 5-9 green, 10-14 blue) to 8-bit channels.
Bgr ConvertSnesColor(std::uint16_t word);

constexpr std::int32_t kOverworldPaletteOffset = 0x3610;
// Reads the four overlapping runs of 17 colour words into entries 64..128.
// Throws RomError when the rows lie past the end of the image.
PaletteTable LoadOverworldPalettes(std::span<const std::uint8_t> image);

// What every view draws from: rebuilt whole at every load.
struct GraphicsSet {
  TileSheet sheet;
  PaletteTable palettes{};
};

// A 32-bit top-down pixel buffer; pixel (x, y) is the word 0x00RRGGBB at
// index y * width + x, ready to be shown without conversion.
class PixelCanvas {
 public:
  PixelCanvas(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }
  std::uint32_t* Bits() { return pixels_.data(); }
  const std::uint32_t* Bits() const { return pixels_.data(); }
  std::uint32_t Pixel(int x, int y) const { return pixels_[Index(x, y)]; }
  void SetPixel(int x, int y, std::uint32_t rgb) { pixels_[Index(x, y)] = rgb; }
  void Fill(std::uint32_t rgb);

 private:
  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
  }
  int width_;
  int height_;
  std::vector<std::uint32_t> pixels_;
};

// Tiles 512 and above have no pixels: they show this two-colour checker
// pattern, whatever their palette and mirrors.
constexpr std::uint32_t kMissingTileInk = 0xFF00FF;
constexpr std::uint32_t kMissingTilePaper = 0x000000;

// Colour of colour index k in palette p: palette entry 16p + k - 1; index 0
// of palette 0 (which would be entry -1) is black. The palette is taken
// modulo 8.
std::uint32_t EntryColour(const PaletteTable& palettes, int palette, int colourIndex);

// Draws an entry as the 8 x 8 block whose top-left pixel is
// (8 * column, 8 * row), mirrored horizontally first, then vertically.
// Pixels outside the canvas are not drawn.
void DrawTileEntry(PixelCanvas& canvas, int column, int row, const TileEntry& entry,
                   const GraphicsSet& graphics);

}  // namespace rom
