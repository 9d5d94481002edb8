// Writes the seed inputs of every fuzz target into one folder per target:
//   make_fuzz_seeds FOLDER
// All of them come from our own synthetic image builder and codec, in the
// input forms that fuzz/fuzzcases.h and the targets describe, and from our
// own writing of Tiled's files.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "cli/tiledtables.h"
#include "fuzz/fuzzcases.h"
#include "patch/bps.h"
#include "patch/ips.h"
#include "rom/address.h"
#include "rom/bytes.h"
#include "rom/layout.h"
#include "rom/pointerfields.h"
#include "rom/tilemaprle.h"
#include "testsupport/imagebuilder.h"
#include "tmx/layerdata.h"

namespace {

using rom::Bytes;
using Runs = std::vector<std::pair<unsigned, std::uint8_t>>;

class SeedFolder {
 public:
  SeedFolder(const std::filesystem::path& root, const std::string& target) : folder_(root / target) {
    std::filesystem::create_directories(folder_);
  }
  void Add(const Bytes& seed) {
    char name[32];
    std::snprintf(name, sizeof name, "seed-%03d", count_++);
    testsupport::WriteFile((folder_ / name).string(), seed);
  }

 private:
  std::filesystem::path folder_;
  int count_ = 0;
};

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes joined;
  for (const Bytes& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

Bytes Word(unsigned value) { return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)}; }

std::vector<Bytes> SampleGraphicsFiles() {
  const testsupport::ImagePlan plan = testsupport::SamplePlan();
  std::vector<Bytes> files;
  for (std::size_t q = 0; q < 4; ++q) {
    Bytes plain;
    for (std::size_t t = 0; t < 128; ++t) {
      const auto planar = testsupport::EncodeTile3bpp(plan.tiles[q * 128 + t]);
      plain.insert(plain.end(), planar.begin(), planar.end());
    }
    files.push_back(testsupport::CompressGraphics(plain));
  }
  return files;
}

// Every command in short and long form, copies that overlap and reach
// outside the output, and streams cut before their end marker.
std::vector<Bytes> HandMadeGraphicsStreams() {
  return {{0xFF},
          {0x00, 0x41, 0x1F, 1, 2, 3, 4, 5, 6, 7, 8, 0xFF},
          {0xE3, 0xFF, 0x10, 0x20},
          {0xE7, 0x03, 0x55, 0x44, 0x12, 0x34, 0x63, 0xFE, 0xFF},
          {0x01, 0x41, 0x42, 0x85, 0x00, 0x01, 0xF3, 0xFF, 0x00, 0x00, 0xFF},
          {0xA3, 0xC0, 0xFD, 0x07, 0x80, 0x30, 0x00, 0xFF},
          {0x9F, 0xFF, 0xFF, 0xF2, 0xFF, 0x0B, 0xFF}};
}

void GraphicsSeeds(const std::filesystem::path& root) {
  SeedFolder seeds(root, "fuzz_gfx");
  const std::vector<Bytes> files = SampleGraphicsFiles();
  Bytes starts;
  Bytes stream;
  for (const Bytes& file : files) {
    starts = Join({starts, Word(static_cast<unsigned>(stream.size()))});
    stream = Join({stream, file});
  }
  for (std::uint8_t quarter = 0; quarter < 4; ++quarter) {
    seeds.Add(Join({{quarter, 16, 0, 0}, starts, stream}));
  }
  for (const Bytes& handMade : HandMadeGraphicsStreams()) {
    seeds.Add(Join({{3, 16, 0, 0}, Word(0), Word(1), Word(2), Word(3), handMade}));
  }
}

std::vector<Bytes> SamplePlanes() {
  const testsupport::ImagePlan plan = testsupport::SamplePlan();
  return {plan.mapLow, plan.mapHigh, plan.blockLow, plan.blockHigh};
}

void DecodeSeeds(const std::filesystem::path& root) {
  SeedFolder seeds(root, "fuzz_rle_decode");
  for (const Bytes& plane : SamplePlanes()) seeds.Add(Join({{40}, rom::EncodeRleStream(plane)}));
  seeds.Add({5, 0x00, 0x01, 0xCF, 0xFF, 0x81, 0x02});
  seeds.Add({5, 0xCF, 0xFF, 0x00, 0x01});
  seeds.Add({200, 0x80, 0x07, 0xFF, 0x08, 0x7F, 0x01, 0x02});
  seeds.Add({0, 0xF7, 0x00, 0xF7, 0x01, 0xFF});
}

void RoundTripSeeds(const std::filesystem::path& root) {
  SeedFolder seeds(root, "fuzz_rle_roundtrip");
  const std::vector<Bytes> planes = SamplePlanes();
  for (const Bytes& plane : planes)
    seeds.Add(Join({Word(static_cast<unsigned>(plane.size())), fuzz::DescribeRest(plane)}));
  const std::vector<Runs> hard{
      {{1, 0x00}, {80, 0xFF}, {1, 0x01}},
      {{1, 0x00}, {78, 0xFF}, {1, 0x01}, {79, 0xFF}, {1, 0x02}, {81, 0xFF}, {1, 0x03}, {82, 0xFF}},
      {{1, 0x00}, {200, 0xFF}, {1, 0x01}},
      {{119, 0x05}, {1, 0x06}, {120, 0x07}, {121, 0x08}, {240, 0x09}, {241, 0x0A}},
      {{1, 0x10}, {2, 0x11}}};
  for (const Runs& runs : hard) {
    seeds.Add(Join({Word(8192), fuzz::DescribeRuns(runs)}));
    seeds.Add(Join({Word(3328), fuzz::DescribeRuns(runs)}));
  }
  seeds.Add(Join({Word(121), fuzz::DescribeRuns({{1, 0x01}, {120, 0x02}})}));
  seeds.Add(Join({Word(8192), fuzz::DescribeUniform(0xFF)}));
  seeds.Add(Join({Word(1), fuzz::DescribeUniform(0x00)}));
}

// A short image whose graphics files follow the pointer tables, so that
// raw inputs of a few kilobytes already reach the decompressor.
Bytes ShortImage(std::size_t length) {
  testsupport::ImagePlan plan = testsupport::SamplePlan();
  plan.graphicsAt = rom::kGraphicsBankTable + 50;
  Bytes image = testsupport::BuildImage(plan);
  image.resize(length);
  return image;
}

using fuzz::Patch;

// A fill of 256 << 15 bytes: more than the free space of any image.
constexpr std::uint8_t kFillEverything = fuzz::kFill | 15 << 2;

// Damage that reaches the interesting corners: images cut inside a table,
// pointers at the other editor's data or its pointer fields, streams
// without their end, free space that is all taken.
std::vector<std::vector<Patch>> Damages() {
  return {{},
          {{fuzz::kResize, fuzz::kSpotTableStarts + 1, 10, 0, 0}},
          {{fuzz::kResize, fuzz::kSpotGraphicsFiles + 2, 40, 0, 0}},
          {{fuzz::kResize, fuzz::kSpotMapBank, 0, 0, 0}},
          {{fuzz::kRepoint, fuzz::kSpotTableStarts + 3, 0, 0, 0}},
          {{fuzz::kRepoint, fuzz::kSpotBlockHighAddress, -20, 2, 0}},
          {{fuzz::kRepoint, fuzz::kSpotMapBank, -4, 2, 0}},
          {{fuzz::kPoke, fuzz::kSpotTableStarts, 0, 0xFF, 0}, {fuzz::kPoke, fuzz::kSpotTableStarts + 3, 1, 0x80, 0}},
          {{kFillEverything, fuzz::kSpotFreeSpace, 0, 0xEA, 255}},
          {{fuzz::kRepoint, fuzz::kSpotImageEnd, -2, 1, 0}}};
}

Bytes Described(const std::vector<Patch>& patches) {
  Bytes described;
  for (const Patch& patch : patches) described = Join({described, fuzz::DescribePatch(patch)});
  return described;
}

// Size choices of fuzz/fuzzcases.h beyond the first ten: the largest
// image, one bank more, and files without a copier header.
constexpr std::uint8_t kLargestSize = 10;
constexpr std::uint8_t kPastLargestSize = 11;
constexpr std::uint8_t kHeaderless512K = 12;
constexpr std::uint8_t kHeaderless2M = 14;

// Fills everything from the free space's start up to the largest image
// ((239 + 1) << 15 bytes), so that the only zeros lie past it.
const Patch kFillUpToTheLargestImage{kFillEverything, fuzz::kSpotFreeSpace, 0, 0xEA, 239};

void LoadSeeds(const std::filesystem::path& root) {
  SeedFolder seeds(root, "fuzz_load");
  seeds.Add({0});
  seeds.Add(Join({{0}, ShortImage(20000)}));
  const Bytes shortImage = ShortImage(20000);
  seeds.Add(Join({{2}, Bytes(shortImage.begin() + rom::kHeaderSize, shortImage.end())}));
  for (std::uint8_t variant = 0; variant < 3; ++variant) {
    for (const auto& damage : Damages()) seeds.Add(Join({{1, variant, 0}, Described(damage)}));
    for (const std::uint8_t size : {kLargestSize, kPastLargestSize, kHeaderless512K, kHeaderless2M}) {
      seeds.Add({1, variant, size});
    }
  }
}

Bytes Tables(const rom::ProgramLayout& layout, const std::vector<Bytes>& descriptions) {
  Bytes joined;
  for (std::size_t t = 0; t < layout.tables.size(); ++t) joined = Join({joined, descriptions[t % descriptions.size()]});
  return joined;
}

void RelocateSeeds(const std::filesystem::path& root) {
  SeedFolder seeds(root, "fuzz_relocate");
  const std::vector<std::vector<Bytes>> tableSets{
      {fuzz::DescribeUniform(0x00)},
      {fuzz::DescribeRuns({{1, 0x00}, {80, 0xFF}, {1, 0x01}, {120, 0x02}}), fuzz::DescribeRuns({{3, 0x01}, {1, 0x02}})},
      {fuzz::DescribeRest(SamplePlanes()[0])}};
  for (std::uint8_t program = 0; program < 2; ++program) {
    const rom::ProgramLayout& layout = program == 0 ? rom::MapLayout() : rom::BlockLayout();
    for (std::uint8_t variant = 0; variant < 3; ++variant) {
      const std::vector<Bytes>& tables = tableSets[variant];
      // Every damage in a 512 KiB image; the full and the odd size undamaged.
      for (const auto& damage : Damages()) {
        seeds.Add(Join({{variant, 0, program, static_cast<std::uint8_t>(damage.size())},
                        Described(damage),
                        Tables(layout, tables)}));
      }
      for (const std::uint8_t size : {std::uint8_t{3}, std::uint8_t{4}, kLargestSize, kHeaderless512K, kHeaderless2M}) {
        seeds.Add(Join({{variant, size, program, 0}, Tables(layout, tables)}));
      }
      seeds.Add(Join(
          {{variant, kPastLargestSize, program, 1}, Described({kFillUpToTheLargestImage}), Tables(layout, tables)}));
    }
  }
}

// ---- Tiled's files: made to exhaust the reader, in small ----------------------
// (Maps as Tiled itself writes them are kept in fuzz/seeds/fuzz_tiled.)

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::string Repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

std::string TiledMap(int width, int height, const std::string& inside, const std::string& doctype = "") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + doctype + "<map version=\"1.8\" width=\"" +
         std::to_string(width) + "\" height=\"" + std::to_string(height) +
         "\" tilewidth=\"8\" tileheight=\"8\" infinite=\"0\">\n" + inside + "</map>\n";
}

std::string TiledLayer(const std::string& name, int width, int height, tmx::Encoding encoding, std::uint32_t id) {
  const std::vector<std::uint32_t> cells(static_cast<std::size_t>(width * height), id);
  std::string compression = tmx::CompressionAttribute(encoding);
  if (!compression.empty()) compression = " compression=\"" + compression + "\"";
  return "<layer name=\"" + name + "\" width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
         "\"><data encoding=\"" + tmx::EncodingAttribute(encoding) + "\"" + compression + ">" +
         tmx::EncodeLayerData(cells, width, encoding) + "</data></layer>\n";
}

std::string ExportedTilesetRefs(const std::string& replaced = "") {
  std::string refs;
  for (const tmx::TilesetRef& ref : cli::ExportedTilesets()) {
    refs += "<tileset firstgid=\"" + std::to_string(ref.firstGid) + "\" source=\"" +
            (ref.source == replaced ? std::string("extra.tsx") : ref.source) + "\"/>\n";
  }
  return refs;
}

const std::string kExtraTileset =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tileset version=\"1.8\" name=\"palette 3\" tilewidth=\"8\" "
    "tileheight=\"8\" tilecount=\"1024\" columns=\"16\">\n <image source=\"palette3.png\" width=\"128\" "
    "height=\"512\"/>\n</tileset>\n";

void TiledSeeds(const std::filesystem::path& root) {
  SeedFolder seeds(root, "fuzz_tiled");
  const auto add = [&](const std::string& map, const std::string& extra = kExtraTileset) {
    seeds.Add(Join({Text(map), {0}, Text(extra)}));
  };
  const std::string blocks = ExportedTilesetRefs("palette3.tsx");
  const std::string priority = TiledLayer("priority", 32, 32, tmx::Encoding::Csv, 0);
  // Sound blocks whose tiles come from the extra tileset, in each encoding.
  for (const tmx::Encoding encoding :
       {tmx::Encoding::Csv, tmx::Encoding::Base64, tmx::Encoding::Base64Zlib, tmx::Encoding::Base64Gzip}) {
    add(TiledMap(32, 32, blocks + TiledLayer("tiles", 32, 32, encoding, 3 * 1024 + 5) + priority));
  }
  add(TiledMap(32, 32,
               blocks + "<layer name=\"tiles\" width=\"32\" height=\"32\"><data>" +
                   Repeated("<tile gid=\"2147486724\"/>", 1024) + "</data></layer>\n" + priority));
  // An entity expanded again and again, layers that are not ours, far too
  // large a map, the same tileset named over and over, a map cut short.
  add(TiledMap(32, 32,
               blocks + "<layer name=\"tiles\" width=\"32\" height=\"32\"><data encoding=\"csv\">" +
                   Repeated("1,", 1023) + "1" + Repeated("&e;", 50) + "</data></layer>\n" + priority,
               "<!DOCTYPE map [<!ENTITY e \"" + std::string(400, ' ') + "\">]>\n"));
  add(TiledMap(32, 32, blocks + Repeated(TiledLayer("x", 32, 32, tmx::Encoding::Base64Zlib, 0), 100)));
  add(TiledMap(2048, 2048, Repeated(TiledLayer("tiles", 2048, 2048, tmx::Encoding::Base64Zlib, 0), 3)));
  add(TiledMap(32, 256, Repeated("<tileset firstgid=\"1\" source=\"extra.tsx\"/>\n", 100)));
  const std::string whole = TiledMap(32, 32, blocks + TiledLayer("tiles", 32, 32, tmx::Encoding::Csv, 1) + priority);
  add(whole.substr(0, whole.size() / 2));
}

// Patches between the sample's map planes and the same with a few entries
// changed, a stretch moved and the end cut or grown, in the three input
// forms of fuzz_patch.
void PatchSeeds(const std::filesystem::path& root) {
  SeedFolder seeds(root, "fuzz_patch");
  const testsupport::ImagePlan plan = testsupport::SamplePlan();
  const Bytes source(plan.mapLow.begin(), plan.mapLow.begin() + 600);
  Bytes grown = source;
  grown[10] ^= 0x40;
  std::copy_n(source.begin() + 100, 50, grown.begin() + 400);
  grown.insert(grown.end(), 40, 0);
  const Bytes shrunk(grown.begin(), grown.begin() + 300);
  for (const Bytes& target : {grown, shrunk}) {
    const Bytes base(source.begin(), source.begin() + 200);
    const Bytes small(target.begin(), target.begin() + 220);
    const Bytes bps = patch::CreateBps(base, small, "");
    seeds.Add(Join({{0, static_cast<std::uint8_t>(base.size())}, base, Bytes(bps.begin() + 4, bps.end() - 12)}));
    const Bytes ips = patch::CreateIps(base, small);
    seeds.Add(Join({{1, static_cast<std::uint8_t>(base.size())}, base, Bytes(ips.begin() + 5, ips.end())}));
    seeds.Add(Join({{2}, Word(static_cast<unsigned>(source.size())), source, target}));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::filesystem::path root(argv[1]);
  GraphicsSeeds(root);
  DecodeSeeds(root);
  RoundTripSeeds(root);
  LoadSeeds(root);
  RelocateSeeds(root);
  TiledSeeds(root);
  PatchSeeds(root);
  return 0;
}
