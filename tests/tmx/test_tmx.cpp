// Tiled's files: every layer encoding Tiled saves reads back, and anything
// malformed is refused with a message naming the file and the fault.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>
#include <zlib.h>

#include <QByteArray>

#include <fstream>
#include <string>
#include <vector>

#include "romtest.h"
#include "tmx/layerdata.h"
#include "tmx/readlimits.h"
#include "tmx/tmxfile.h"

namespace {

using ::testing::HasSubstr;

// Every flag Tiled sets, ids near both ends, and empty cells.
std::vector<std::uint32_t> VariedCells(std::size_t count) {
  // The count must be at least 2, because the first two cells are overwritten with fixed values
  // after the loop.
  std::vector<std::uint32_t> cells(count);
  for (std::size_t i = 0; i < count; ++i) {
    // The product is cut to its low 32 bits before the mask, so neighbouring cells get unrelated
    // words. For i = 2 it is 0x3C6EF362, whose low 13 bits give the id 0x1362, next to whatever
    // bits of kFlagBits are set in it.
    cells[i] = static_cast<std::uint32_t>(i * 2654435761u) & (tmx::kFlagBits | 0x1FFF);
  }
  cells[0] = 0;
  // The largest word a cell can hold. The CSV case with 4294967296 is one past it.
  cells[1] = 0xFFFFFFFFu;
  return cells;
}

// The temporary stream is closed at the end of the statement, so the whole text is on disk when
// the caller goes on to read it. An existing file is replaced, which lets a loop reuse one path.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The conversion goes by the string's length, so zero bytes inside the data survive; most of the
// inputs here consist of nothing else.
std::string Base64Of(const std::string& bytes) { return QByteArray::fromStdString(bytes).toBase64().toStdString(); }

std::string Zlib(const std::string& plain) {
  // compressBound gives the worst case. compress takes that as the room available and writes back
  // the length it used, so the final resize has to follow it or the stream would end in padding.
  uLongf size = compressBound(static_cast<uLong>(plain.size()));
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(plain.data()),
           static_cast<uLong>(plain.size()));
  out.resize(size);
  return out;
}

// The decoder is given the attribute strings that belong to the encoding, as it would find them in
// a file, so this covers the naming of each encoding as well as its bytes. The 8192 cells also
// serve as the expected count.
TEST(LayerData, EveryEncodingReadsBackWhatWasWritten) {
  const std::vector<std::uint32_t> cells = VariedCells(32 * 256);
  for (const tmx::Encoding encoding :
       {tmx::Encoding::Csv, tmx::Encoding::Base64, tmx::Encoding::Base64Zlib, tmx::Encoding::Base64Gzip}) {
    const std::string text = tmx::EncodeLayerData(cells, 32, encoding);
    EXPECT_EQ(
        tmx::DecodeLayerData(text, tmx::EncodingAttribute(encoding), tmx::CompressionAttribute(encoding), cells.size()),
        cells)
        << tmx::EncodingAttribute(encoding) << " " << tmx::CompressionAttribute(encoding);
  }
}

TEST(LayerData, MalformedDataIsRefused) {
  // Sixteen bytes are four 32-bit cells, just what the layer of 4 expects, so the cases built on
  // them can fail only through the cut stream or the wrong compression name.
  const std::string fourZeros(16, '\0');
  struct Case {
    const char* what;
    std::string encoding, compression, text, message;
  };
  // Each case is wrong for a layer of 4 cells in one way. 4294967296 is 2^32, one more than 32
  // bits hold; 12 bytes make 3 ids; 2^20 zero bytes would unfold to 262,144 ids from a short
  // stream. The zlib stream cut to 6 bytes keeps its 2-byte header but loses its end.
  const std::vector<Case> cases = {
      {"a word in CSV", "csv", "", "1,2,x,4", "not a tile id"},
      {"an id past 32 bits", "csv", "", "1,2,3,4294967296", "not a tile id"},
      {"ids without commas", "csv", "", "1 2,3,4", "not separated by commas"},
      {"too few ids", "csv", "", "1,2,3", "holds 3 ids, the layer 4 cells"},
      {"too many ids", "csv", "", "1,2,3,4,5", "more ids than the layer has cells"},
      {"compressed CSV", "csv", "zlib", "1,2,3,4", "cannot be compressed"},
      {"not base64", "base64", "", "AAAA*AAA", "not valid base64"},
      {"base64 of the wrong size", "base64", "", Base64Of(std::string(12, '\0')), "holds 3 ids"},
      {"a cut zlib stream", "base64", "zlib", Base64Of(Zlib(fourZeros).substr(0, 6)), "not a complete zlib stream"},
      {"zlib named gzip", "base64", "gzip", Base64Of(Zlib(fourZeros)), "not a complete gzip stream"},
      {"a stream that expands too far", "base64", "zlib", Base64Of(Zlib(std::string(1 << 20, '\0'))),
       "more ids than the layer has cells"},
      {"an unknown compression", "base64", "zstd", "AAAA", "\"zstd\" cannot be read"},
      {"an unknown encoding", "hex", "", "00", "\"hex\" cannot be read"},
  };
  for (const Case& c : cases) {
    try {
      tmx::DecodeLayerData(c.text, c.encoding, c.compression, 4);
      // A non-fatal failure, so the remaining cases still run. An exception of another type is not
      // caught here and would end the test.
      ADD_FAILURE() << c.what << " was accepted";
    } catch (const tmx::TmxError& error) {
      EXPECT_THAT(error.what(), HasSubstr(c.message)) << c.what;
    }
  }
}

// What reading the map file says when it refuses it; "accepted" when it
// does not.
std::string RefusalOf(const std::string& path) {
  // A wrongly accepted file needs no check of its own: the word "accepted" contains none of the
  // messages the tests look for, so their substring checks fail on it.
  try {
    tmx::ReadMap(path);
    return "accepted";
  } catch (const tmx::TmxError& error) {
    return error.what();
  }
}

// GoogleTest builds a new fixture for each test, so no test sees another's files. Maps and
// tilesets go into the same folder because the maps name their tilesets by bare file name.
class TmxFiles : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return folder_.Path(name); }

  // The reference holds only the first id and the file name. The tileset's own data has to come
  // from colours.tsx, so a test that reads this map back must call WriteColours first.
  tmx::TileMap TwoLayerMap() const {
    tmx::TileMap map;
    map.width = 4;
    map.height = 3;
    tmx::TilesetRef ref;
    ref.firstGid = 1;
    ref.source = "colours.tsx";
    map.tilesets = {ref};
    // Both layers need 4 * 3 = 12 cells to match the map. One is visible and one hidden, so a
    // reader that ignored the flag would be noticed.
    map.layers = {{"ground", true, VariedCells(12)}, {"hidden", false, std::vector<std::uint32_t>(12, 5)}};
    return map;
  }

  // The numbers agree with each other: 64 pixels across 8 columns make tiles 8 pixels wide, and 8
  // rows of 8 give the 64 tiles. Only the image's name is recorded; no colours.png is written.
  void WriteColours() const {
    tmx::Tileset tileset;
    tileset.name = "colours";
    tileset.tileCount = 64;
    tileset.columns = 8;
    tileset.image = "colours.png";
    tileset.imageWidth = 64;
    tileset.imageHeight = 64;
    tmx::WriteTileset(Path("colours.tsx"), tileset);
  }

  testsupport::ScratchFolder folder_;
};

TEST_F(TmxFiles, MapsReadBackInEveryEncoding) {
  WriteColours();
  const tmx::TileMap written = TwoLayerMap();
  for (const tmx::Encoding encoding :
       {tmx::Encoding::Csv, tmx::Encoding::Base64, tmx::Encoding::Base64Zlib, tmx::Encoding::Base64Gzip}) {
    tmx::WriteMap(Path("map.tmx"), written, encoding);
    const tmx::TileMap read = tmx::ReadMap(Path("map.tmx"));
    // Fatal, because the loop below indexes two layers; the same holds for the tileset count
    // before its first element is read.
    ASSERT_EQ(read.layers.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(read.layers[i].name, written.layers[i].name);
      EXPECT_EQ(read.layers[i].visible, written.layers[i].visible);
      EXPECT_EQ(read.layers[i].cells, written.layers[i].cells);
    }
    ASSERT_EQ(read.tilesets.size(), 1u);
    // The map that was written left these fields unset in its reference, so the values can only
    // have come from colours.tsx.
    EXPECT_EQ(read.tilesets[0].tileset.name, "colours");
    EXPECT_EQ(read.tilesets[0].tileset.tileCount, 64);
    EXPECT_EQ(read.tilesets[0].tileset.image, "colours.png");
  }
}

// What Tiled may write besides what this project writes: the old XML tile
// format, layer groups, object layers, properties, embedded tilesets.
TEST_F(TmxFiles, ReadsWhatTiledMayAddAround) {
  // The embedded tileset starts at id 7 and has 4 tiles, so it covers ids 7 to 10. In the CSV
  // layer 2147483655 is 0x80000007, id 7 with the top bit set, which must survive reading. The
  // second old-style tile has no gid and stands for an empty cell.
  WriteText(Path("map.tmx"), R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" tiledversion="1.8.2" orientation="orthogonal" renderorder="right-down" width="2" height="1" tilewidth="8" tileheight="8" infinite="0" nextlayerid="5" nextobjectid="2">
 <properties><property name="note" value="x"/></properties>
 <tileset firstgid="7" name="inline" tilewidth="8" tileheight="8" tilecount="4" columns="2">
  <image source="inline.png" width="16" height="16"/>
 </tileset>
 <group id="3" name="stuff">
  <layer id="1" name="old" width="2" height="1">
   <properties><property name="a" value="1"/></properties>
   <data><tile gid="8"/><tile/></data>
  </layer>
 </group>
 <objectgroup id="2" name="notes"><object id="1" gid="9" x="0" y="0"/></objectgroup>
 <layer id="4" name="new" width="2" height="1" visible="0" opacity="0.5">
  <data encoding="csv">2147483655,0</data>
 </layer>
</map>
)");
  const tmx::TileMap map = tmx::ReadMap(Path("map.tmx"));
  // The layer inside the group counts like one at the top level and keeps its place in the
  // document; the object group adds no tile layer.
  ASSERT_EQ(map.layers.size(), 2u);
  EXPECT_EQ(map.layers[0].name, "old");
  EXPECT_EQ(map.layers[0].cells, (std::vector<std::uint32_t>{8, 0}));
  EXPECT_FALSE(map.layers[1].visible);
  EXPECT_EQ(map.layers[1].cells, (std::vector<std::uint32_t>{0x80000007u, 0}));
  ASSERT_EQ(map.tilesets.size(), 1u);
  EXPECT_EQ(map.tilesets[0].firstGid, 7u);
  EXPECT_EQ(map.tilesets[0].tileset.name, "inline");
  // An empty source is what tells an embedded tileset from one kept in a file.
  EXPECT_TRUE(map.tilesets[0].source.empty());
}

TEST_F(TmxFiles, RefusesMapsItCannotTake) {
  WriteColours();
  const std::string header = R"(<?xml version="1.0"?>)";
  // The map element is left open on purpose: each case that uses it appends its faulty content and
  // the closing tag.
  const std::string map2x1 =
      R"(<map orientation="orthogonal" width="2" height="1" tilewidth="8" tileheight="8" infinite="0">)";
  struct Case {
    const char* what;
    std::string text;
    std::string message;
  };
  // Apart from the fault the cases are kept well-formed where possible, so that the intended check
  // is the one that answers. The huge map has 10^10 cells, a product that does not fit in 32 bits;
  // the cut layer gives 1 id for 2 cells.
  const std::vector<Case> cases = {
      {"not XML", "this is not xml", "not a valid XML file"},
      {"not a map", header + "<tileset name=\"x\"/>", "not a Tiled map"},
      {"an infinite map", header + R"(<map width="2" height="1" tilewidth="8" tileheight="8" infinite="1"></map>)",
       "the map is infinite"},
      {"an isometric map",
       header + R"(<map orientation="isometric" width="2" height="1" tilewidth="8" tileheight="8"></map>)",
       "not orthogonal"},
      {"a map without a width", header + R"(<map height="1" tilewidth="8" tileheight="8"></map>)",
       "no valid \"width\""},
      {"a huge map", header + R"(<map width="100000" height="100000" tilewidth="8" tileheight="8"></map>)",
       "too large"},
      {"a missing tileset", header + map2x1 + R"(<tileset firstgid="1" source="gone.tsx"/></map>)", "gone.tsx"},
      {"a layer of the wrong size",
       header + map2x1 + R"(<layer name="a" width="3" height="1"><data encoding="csv">1,1,1</data></layer></map>)",
       "layer \"a\" is not the size of the map"},
      {"a layer without data", header + map2x1 + R"(<layer name="a" width="2" height="1"></layer></map>)",
       "layer \"a\" has no data"},
      {"a cut layer",
       header + map2x1 + R"(<layer name="a" width="2" height="1"><data encoding="csv">1</data></layer></map>)",
       "layer \"a\": the layer data holds 1 ids"},
      {"elements inside encoded data",
       header + map2x1 + R"(<layer name="a" width="2" height="1"><data encoding="csv"><chunk/></data></layer></map>)",
       "layer \"a\""},
  };
  for (const Case& c : cases) {
    WriteText(Path("bad.tmx"), c.text);
    const std::string refusal = RefusalOf(Path("bad.tmx"));
    // The message must name both the fault and the map file, even where the fault lies in a
    // tileset the map refers to.
    EXPECT_THAT(refusal, HasSubstr(c.message)) << c.what;
    EXPECT_THAT(refusal, HasSubstr("bad.tmx")) << c.what;
  }
  EXPECT_THROW(tmx::ReadMap(Path("absent.tmx")), tmx::TmxError);
}

std::string Repeated(const std::string& text, long long times) {
  std::string all;
  for (long long i = 0; i < times; ++i) all += text;
  return all;
}

// Each of the reader's limits, met by one more than it allows: the file is
// refused with the limit named.
TEST_F(TmxFiles, EachLimitIsRefusedNamingIt) {
  const tmx::ReaderLimits& limits = tmx::kReaderLimits;
  const std::string header = R"(<?xml version="1.0"?>)";
  // Wraps content in a map of the given size. The limit cases mostly use 1 x 1, so the cell limit
  // stays out of their way.
  const auto map = [&](int width, int height, const std::string& inside) {
    return header + "<map width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
           "\" tilewidth=\"8\" tileheight=\"8\">" + inside + "</map>";
  };
  const std::string tileset = R"(<tileset firstgid="1" name="t" tilewidth="8" tileheight="8" tilecount="1"/>)";
  // The spaces alone reach the limit, and the tags around them push the file over it. The exact
  // size thus depends on the tags, which is why the expected message stops after "1,048,".
  WriteText(Path("large.tsx"), header + "<tileset name=\"t\" tilewidth=\"8\" tileheight=\"8\" tilecount=\"1\">" +
                                   std::string(static_cast<std::size_t>(limits.tilesetFile.most), ' ') + "</tileset>");
  struct Case {
    std::string text;
    std::string message;
  };
  // The messages spell the limits out, so changing one means changing its text here. 256 * 257 is
  // 65,792 cells, one row too many. The layer text is "1" plus 4,194,304 spaces, one character
  // over, yet its file stays below the 8,388,608 bytes that would be refused first.
  const std::vector<Case> cases = {
      {map(1, 1, std::string(static_cast<std::size_t>(limits.mapFile.most), ' ')),
       "larger than the limit for a map file (8,388,608 bytes)"},
      {map(1, 1, R"(<tileset firstgid="1" source="large.tsx"/>)"), "large.tsx: the file is 1,048,"},
      {map(1, 1, Repeated(tileset, limits.tilesets.most + 1)), "over the limit of 64 tilesets for a map"},
      {map(1, 1, Repeated("<objectgroup/>", limits.layers.most + 1)),
       "over the limit of 64 layers (tile, object and image layers and groups) for a map"},
      {map(256, 257, ""), "over the limit of 65,536 cells for a map (65,792)"},
      {map(1, 1,
           "<layer name=\"a\" width=\"1\" height=\"1\"><data encoding=\"csv\">1" +
               std::string(static_cast<std::size_t>(limits.layerText.most), ' ') + "</data></layer>"),
       "layer \"a\": over the limit of 4,194,304 characters for one layer's data"},
  };
  for (const Case& c : cases) {
    WriteText(Path("limit.tmx"), c.text);
    const std::string refusal = RefusalOf(Path("limit.tmx"));
    EXPECT_THAT(refusal, HasSubstr("limit.tmx: "));
    EXPECT_THAT(refusal, HasSubstr(c.message));
  }
}

// However often a map names a tileset file, it is opened once.
TEST_F(TmxFiles, EachTilesetFileIsReadOnce) {
  WriteColours();
  tmx::TileMap map = TwoLayerMap();
  // Adds eight copies with first ids 100 to 800. The steps of 100 keep the ranges of 64 tiles
  // apart.
  for (std::uint32_t first = 100; map.tilesets.size() < 9; first += 100) {
    map.tilesets.push_back(map.tilesets.front());
    map.tilesets.back().firstGid = first;
  }
  tmx::WriteMap(Path("map.tmx"), map);
  // The watch starts after both files are written, so only what ReadMap does is counted. Without
  // IN_NONBLOCK the loop below would hang once the events are used up; with it, read returns -1
  // and the loop ends.
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  // Closes too: identical events in a row would be told as one.
  ASSERT_GE(::inotify_add_watch(watch, Path("colours.tsx").c_str(), IN_OPEN | IN_CLOSE), 0);
  const tmx::TileMap read = tmx::ReadMap(Path("map.tmx"));
  ASSERT_EQ(read.tilesets.size(), 9u);
  EXPECT_EQ(read.tilesets[8].tileset.name, "colours");
  int opens = 0;
  alignas(inotify_event) char events[4096];
  for (ssize_t size; (size = ::read(watch, events, sizeof events)) > 0;) {
    // Events vary in length: each is a header followed by len bytes of name, so the next one is
    // found by adding both.
    for (char* at = events; at < events + size;
         at += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(at)->len) {
      if (reinterpret_cast<inotify_event*>(at)->mask & IN_OPEN) ++opens;
    }
  }
  ::close(watch);
  EXPECT_EQ(opens, 1);
}

}  // namespace
