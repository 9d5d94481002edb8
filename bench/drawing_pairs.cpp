// Drawing against filling the same canvas, and run-length encoding against
// copying the same bytes.
#include <cstring>
#include <memory>

#include "bench/datalayer_pairs.h"
#include "bench/fixtures.h"
#include "rom/render.h"
#include "rom/tilemaprle.h"

namespace bench {

namespace {

// The picker's sheet: 16 x 32 tiles and a last row never drawn.
constexpr int kSheetWidth = 128;
// 32 rows of 8 pixels make 256, and the row never drawn makes 257. The baseline clears that extra
// row as well.
constexpr int kSheetHeight = 257;

// sizeof comes first, so the product is worked out as std::size_t: the sheet's canvas takes 4 *
// 128 * 257 = 131584 bytes. Nothing reads the zeros back, so without ClobberMemory the compiler
// could drop the memset and the baseline would time nothing.
void FillCanvas(rom::PixelCanvas& canvas) {
  std::memset(canvas.Bits(), 0, sizeof(std::uint32_t) * canvas.Width() * canvas.Height());
  benchmark::ClobberMemory();
}

Pair DrawMapPair() {
  // Both lambdas outlive this function, and std::function may copy them, so they share one canvas
  // through the pointer.
  auto canvas = std::make_shared<rom::PixelCanvas>(kMapCanvasWidth, kMapCanvasHeight);
  return Pair{"draw_map",
              [canvas](benchmark::State& state) {
                // Fetched before the loop, because the first call builds the demo map and that
                // work must stay out of the timed iterations.
                const DemoMap& map = LoadedDemoMap();
                for (auto _ : state) {
                  DrawWholeMap(*canvas, map.map, map.graphics);
                  benchmark::ClobberMemory();
                }
              },
              [canvas](benchmark::State& state) {
                for (auto _ : state) FillCanvas(*canvas);
              }};
}

// The picker redraws its 512 tiles in the chosen palette and mirrors, here
// palette 4 with "Flip X" ticked.
Pair DrawSheetPair() {
  auto canvas = std::make_shared<rom::PixelCanvas>(kSheetWidth, kSheetHeight);
  return Pair{"draw_sheet",
              [canvas](benchmark::State& state) {
                const rom::TilesAndPalettes& graphics = LoadedDemoMap().graphics;
                rom::TileEntry look;
                look.Palette = 4;
                look.FlipX = true;
                for (auto _ : state) {
                  rom::DrawSheet(*canvas, look, graphics);
                  benchmark::ClobberMemory();
                }
              },
              [canvas](benchmark::State& state) {
                for (auto _ : state) FillCanvas(*canvas);
              }};
}

Pair EncodeMapPair() {
  return Pair{"rle_encode_map",
              [](benchmark::State& state) {
                const rom::Bytes& low = LoadedDemoMap().map.Low();
                for (auto _ : state) benchmark::DoNotOptimize(rom::EncodeRleStream(low));
              },
              [](benchmark::State& state) {
                // The reference stays good for the whole run, since LoadedDemoMap hands out a
                // static object.
                const rom::Bytes& low = LoadedDemoMap().map.Low();
                // Allocated once, outside the loop, so that the baseline is the bare memcpy.
                rom::Bytes copy(low.size());
                // Lets the buffer's address escape; only then does ClobberMemory in the loop force
                // each copy to be really written.
                benchmark::DoNotOptimize(copy.data());
                for (auto _ : state) {
                  std::memcpy(copy.data(), low.data(), low.size());
                  benchmark::ClobberMemory();
                }
              }};
}

}  // namespace

std::vector<Pair> DrawingAndEncodingPairs() { return {DrawMapPair(), DrawSheetPair(), EncodeMapPair()}; }

}  // namespace bench
