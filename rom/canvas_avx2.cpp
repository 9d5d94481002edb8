#include "rom/canvas_avx2.h"

#if defined(__x86_64__)

#include <immintrin.h>

namespace rom {

namespace {

static_assert(sizeof(Bgr) == 3, "palette entries are read as packed blue, green, red bytes");

// The eight colours of a palette as one vector: colour k is entry
// 16p + k - 1, whose blue, green and red bytes become the word 0x00RRGGBB.
__attribute__((target("avx2"))) __m256i PaletteVector(const PaletteTable& palettes, int palette) {
  const int p = palette & 7;
  // Colour 0 of palette 0 would be entry -1: that palette is read from
  // entry 0 and moved up one place below.
  const int firstEntry = p == 0 ? 0 : 16 * p - 1;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(palettes.data()) + 3 * firstEntry;
  const __m128i firstFour = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  const __m128i nextFour = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 12));
  const __m256i entries = _mm256_inserti128_si256(_mm256_castsi128_si256(firstFour), nextFour, 1);
  // In each half, bytes 3k..3k+2 become word k; -1 writes a zero byte.
  const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1,  //
                                          0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m256i colours = _mm256_shuffle_epi8(entries, spread);
  if (p != 0) return colours;
  const __m256i movedUp = _mm256_permutevar8x32_epi32(colours, _mm256_setr_epi32(0, 0, 1, 2, 3, 4, 5, 6));
  return _mm256_blend_epi32(movedUp, _mm256_setzero_si256(), 0x01);  // black for colour 0
}

}  // namespace

const bool kProcessorHasAvx2 = [] {
  __builtin_cpu_init();  // may run before the compiler's own start-up code has
  return __builtin_cpu_supports("avx2") != 0;
}();

// Each row's eight colour indices are widened to eight lanes, put in the
// order they are shown (reversed when mirrored horizontally) and pick their
// colours in one permutation; rows are read in mirrored order. Mirrors
// choose constants, not branches: a map mixes them at random.
__attribute__((target("avx2"))) void DrawWholeTileAvx2(std::uint32_t* first, std::ptrdiff_t stride,
                                                       const TileEntry& entry, const TilesAndPalettes& graphics) {
  const __m256i colours = PaletteVector(graphics.palettes, entry.Palette);
  const bool mirrorX = entry.FlipX;
  const bool mirrorY = entry.FlipY;
  const TilePixels& tile = graphics.sheet.tiles[entry.Tile];
  const __m256i order = mirrorX ? _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0) : _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const std::ptrdiff_t step = mirrorY ? -8 : 8;
  const std::uint8_t* source = tile.data() + (mirrorY ? 56 : 0);
#pragma GCC unroll 8
  for (int y = 0; y < 8; ++y, first += stride, source += step) {
    const __m256i indices = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(source)));
    const __m256i shown = _mm256_permutevar8x32_epi32(indices, order);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(first), _mm256_permutevar8x32_epi32(colours, shown));
  }
}

}  // namespace rom

#else

namespace rom {

const bool kProcessorHasAvx2 = false;

void DrawWholeTileAvx2(std::uint32_t*, std::ptrdiff_t, const TileEntry&, const TilesAndPalettes&) {}

}  // namespace rom

#endif
