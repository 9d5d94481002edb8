// The vanto program as scripts use it: exit statuses, messages on standard
// error, refusals that leave the image as it was, and what each command
// writes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "cli/tiledtables.h"
#include "rom/checksum.h"
#include "rom/entrytable.h"
#include "rom/imagefile.h"
#include "rom/layout.h"
#include "rom/load.h"
#include "rom/render.h"
#include "romtest.h"
#include "runprogram.h"
#include "testsupport/imagebuilder.h"
#include "tmx/layerdata.h"
#include "tmx/tmxfile.h"

namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Goes through Run, so no shell touches the arguments and the user folders are those of the test
// run. Tests in one process share these folders; a test that counts backups or writes settings
// passes its own XDG entries, which replace the shared ones.
clitest::Outcome Vanto(const std::vector<std::string>& arguments) { return clitest::Run(VANTO_PROGRAM, arguments); }

// The text is written byte for byte, with no line end added, so a test can write a file that is
// cut short or is not UTF-8.
void WriteText(const std::string& path, const std::string& text) {
  testsupport::WriteFile(path, rom::Bytes(text.begin(), text.end()));
}

std::string Repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

// A map file as Tiled writes one, around the tilesets and layers given.
std::string MapText(int width, int height, const std::string& inside, const std::string& doctype = "") {
  // The document type goes between the XML declaration and the root element, the place where XML
  // allows one.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + doctype +
         "<map version=\"1.8\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\"" + std::to_string(width) +
         "\" height=\"" + std::to_string(height) + "\" tilewidth=\"8\" tileheight=\"8\" infinite=\"0\">\n" + inside +
         "</map>\n";
}

// `data` goes in as given, neither encoded nor checked, so a caller can pass text that does not
// decode. An encoding without compression gets no compression attribute at all.
std::string LayerText(const std::string& name, int width, int height, tmx::Encoding encoding, const std::string& data) {
  std::string compression = tmx::CompressionAttribute(encoding);
  if (!compression.empty()) compression = " compression=\"" + compression + "\"";
  return "<layer name=\"" + name + "\" width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
         "\"><data encoding=\"" + tmx::EncodingAttribute(encoding) + "\"" + compression + ">" + data +
         "</data></layer>\n";
}

// A layer of empty cells, compressed as far as zlib goes.
std::string EmptyLayer(const std::string& name, int width, int height) {
  // The sides are widened before they are multiplied. A layer of 2048 x 2048 cells is 4,194,304
  // values, 16 MiB once decoded, while its compressed text stays small.
  const std::vector<std::uint32_t> cells(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  return LayerText(name, width, height, tmx::Encoding::Base64Zlib,
                   tmx::EncodeLayerData(cells, width, tmx::Encoding::Base64Zlib));
}

// Gives each test a scratch folder and a new sample image in it, so a command may change the image
// without touching another test. Image and Table read the file again at each call and so show what
// the last command left on disk.
class VantoTest : public ::testing::Test {
 protected:
  void SetUp() override { testsupport::WriteFile(image_, testsupport::SampleImage()); }

  std::string Path(const std::string& name) const { return folder_.Path(name); }
  rom::Bytes Image() const { return rom::ReadImageFile(image_); }
  rom::EntryTable Table(const rom::ProgramLayout& layout) const {
    return rom::EntryTable::FromLoaded(rom::LoadRom(image_, layout).tables);
  }

  // Must stand before image_, whose initializer asks it for a path: members are initialized in the
  // order of their declaration.
  testsupport::ScratchFolder folder_;
  const std::string image_ = folder_.Path("game.smc");
};

TEST_F(VantoTest, UsageErrorsExitWithTwoAndSayHowToGetHelp) {
  // Covers missing and surplus arguments, unknown names and options, an option of another command,
  // and values just out of range: zoom 8 is used further down where 9 is refused here, and
  // palettes count from 0 to 7.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate", image_},
      {"info"},
      {"info", image_, image_},
      {"info", image_, "--bogus"},
      {"info", image_, "-j"},
      {"render", "tiles", image_, Path("a.png")},
      {"render", "map", image_, Path("a.png"), "--zoom", "0"},
      {"render", "map", image_, Path("a.png"), "--zoom=9"},
      {"render", "map", image_, Path("a.png"), "--zoom", "2x"},
      {"render", "map", image_, Path("a.png"), "--palette", "3"},
      {"render", "sheet", image_, Path("a.png"), "--palette", "8"},
      {"render", "sheet", image_, Path("a.png"), "--zoom"},
      {"export", image_, Path("out"), "--encoding", "zstd"},
  };
  for (const auto& arguments : cases) {
    const clitest::Outcome outcome = Vanto(arguments);
    EXPECT_EQ(outcome.status, 2) << ::testing::PrintToString(arguments) << "\n" << outcome;
    EXPECT_THAT(outcome.err, HasSubstr("Try 'vanto --help'")) << ::testing::PrintToString(arguments);
    // The complaint must stay off standard output, where a script would take it for the result.
    EXPECT_THAT(outcome.out, IsEmpty());
  }
  // Checked after all cases, since wrong usage has to be found before an output file or folder is
  // created.
  EXPECT_FALSE(std::filesystem::exists(Path("a.png")));
  EXPECT_FALSE(std::filesystem::exists(Path("out")));
}

TEST_F(VantoTest, HelpAndVersion) {
  // In the last case --help wins over the arguments that import lacks, so the status is 0 and not
  // 2.
  for (const auto& arguments : std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {"import", "--help"}}) {
    const clitest::Outcome help = Vanto(arguments);
    EXPECT_EQ(help.status, 0);
    EXPECT_THAT(help.out, HasSubstr("Usage: vanto COMMAND"));
  }
  const clitest::Outcome version = Vanto({"--version"});
  EXPECT_EQ(version.status, 0);
  // MatchesRegex has to match the whole text, so an additional line or a missing line end fails
  // too.
  EXPECT_THAT(version.out, ::testing::MatchesRegex("vanto [0-9]+\\.[0-9]+\\.[0-9]+\n"));
}

TEST_F(VantoTest, InfoTellsWhereEverythingIs) {
  const clitest::Outcome outcome = Vanto({"info", image_, "--json"});
  ASSERT_EQ(outcome.status, 0) << outcome;
  const QJsonObject info = QJsonDocument::fromJson(QByteArray::fromStdString(outcome.out)).object();
  const testsupport::ImagePlan plan = testsupport::SamplePlan();
  // The size counts the copier header: 1,049,088 bytes are 1 MiB and 512 more.
  EXPECT_EQ(info["size"].toInteger(), rom::kSize1M);
  EXPECT_THAT(info["header"].toString().toStdString(), HasSubstr("copier header"));
  EXPECT_THAT(info["sizeStep"].toString().toStdString(), HasSubstr("grows it to 2 MiB"));
  EXPECT_EQ(info["graphics"].toArray().size(), 4);
  EXPECT_EQ(info["graphics"].toArray()[0].toObject()["offset"].toInteger(), plan.graphicsAt);
  const QJsonArray tables = info["tables"].toArray();
  ASSERT_EQ(tables.size(), 4);
  const QJsonObject mapLow = tables[0].toObject();
  EXPECT_EQ(mapLow["offset"].toInteger(), plan.mapAt);
  EXPECT_EQ(mapLow["address"].toString(), "$0A:8000");
  EXPECT_EQ(mapLow["bankField"].toInt(), 155257);
  // One low byte for each entry of the blocks' table: 2304 before the first block entry and 32 *
  // 32 from there on.
  EXPECT_EQ(tables[2].toObject()["bytes"].toInteger(), 3328) << "the raw low bytes";

  // The same image without its copier header: the same places, the file's
  // own size and kind.
  const rom::Bytes image = Image();
  testsupport::WriteFile(Path("headerless.sfc"), rom::Bytes(image.begin() + rom::kHeaderSize, image.end()));
  const clitest::Outcome headerless = Vanto({"info", Path("headerless.sfc"), "--json"});
  ASSERT_EQ(headerless.status, 0) << headerless;
  const QJsonObject without = QJsonDocument::fromJson(QByteArray::fromStdString(headerless.out)).object();
  EXPECT_EQ(without["size"].toInteger(), rom::kSize1M - rom::kHeaderSize);
  EXPECT_THAT(without["header"].toString().toStdString(), HasSubstr("none"));
  // The bytes now lie kHeaderSize earlier in the file, yet the offset is the same: places are
  // counted as if the header were there, so they can be compared between the two kinds of file.
  EXPECT_EQ(without["tables"].toArray()[0].toObject()["offset"].toInteger(), plan.mapAt);
  // The second half of the image is zero: 16 banks, each one run.
  EXPECT_EQ(info["freeBytes"].toInteger(), rom::kSize1M - rom::kFreeSpaceStart);
  // A run ends at the end of its bank, so 16 empty banks give 524,288 free bytes but no run longer
  // than 32,768. The banks tie, and the first one is reported.
  EXPECT_EQ(info["largestFreeRun"].toInteger(), 32768);
  EXPECT_EQ(info["largestFreeRunAt"].toInteger(), rom::kFreeSpaceStart);
  EXPECT_TRUE(info["problems"].toArray().isEmpty());

  const clitest::Outcome text = Vanto({"info", image_});
  EXPECT_EQ(text.status, 0);
  EXPECT_THAT(text.out,
              HasSubstr("the map's high-byte stream (run-length stream): bank byte at 155257, address at 155277"));
  EXPECT_THAT(text.out, HasSubstr("problems: none"));
}

TEST_F(VantoTest, VerifyAndInfoNameProblems) {
  rom::Bytes image = Image();
  // One changed byte is enough, because the streams are found through this field; their own data
  // stays as it was.
  image[155257] = 0x7F;  // the map's bank byte: its streams now lie past the end
  testsupport::WriteFile(image_, image);
  const clitest::Outcome verify = Vanto({"verify", image_});
  EXPECT_EQ(verify.status, 1);
  EXPECT_THAT(verify.err, HasSubstr("the map's low-byte stream lies outside the image"));
  const clitest::Outcome info = Vanto({"info", image_});
  EXPECT_EQ(info.status, 0) << "info reports problems; it does not judge";
  EXPECT_THAT(info.out, HasSubstr("-> unreadable"));
  // A file that cannot be opened gives 1, like a bad image. Status 2 is kept for a wrong command
  // line.
  EXPECT_EQ(Vanto({"verify", Path("absent.smc")}).status, 1);
  EXPECT_THAT(Vanto({"info", Path("absent.smc")}).err, HasSubstr("Cannot open " + Path("absent.smc") + ": "));
}

TEST_F(VantoTest, RendersWhatTheEditorsDraw) {
  const rom::LoadedRom loaded = rom::LoadRom(image_, rom::MapLayout());
  // The expected picture comes from the library's own renderer, so this test compares the
  // command's output with that drawing and does not judge the drawing itself.
  const rom::PixelCanvas expected = rom::RenderMap(rom::EntryTable::FromLoaded(loaded.tables), loaded.graphics);
  ASSERT_EQ(Vanto({"render", "map", image_, Path("map.png")}).status, 0);
  ASSERT_EQ(Vanto({"render", "map", image_, Path("map3.png"), "--zoom", "3"}).status, 0);
  const QImage plain(QString::fromStdString(Path("map.png")));
  const QImage zoomed(QString::fromStdString(Path("map3.png")));
  // 32 x 256 cells of 8 x 8 pixels make 256 x 2048, and three times that when zoomed. The sizes
  // are asserted first because the loop below reads pixels by position.
  ASSERT_EQ(plain.size(), QSize(256, 2048));
  ASSERT_EQ(zoomed.size(), QSize(768, 6144));
  for (int y = 0; y < 2048; ++y) {
    for (int x = 0; x < 256; ++x) {
      // The canvas holds colour without opacity, while QImage answers with an alpha byte, so full
      // opacity is added before comparing.
      const QRgb want = 0xFF000000u | expected.Pixel(x, y);
      ASSERT_EQ(plain.pixel(x, y), want) << x << ", " << y;
      // Each pixel becomes a 3 x 3 square, of which one pixel is read: (10, 5) is looked up at
      // (32, 16). The offsets differ in x and y and stay below 3.
      ASSERT_EQ(zoomed.pixel(3 * x + 2, 3 * y + 1), want) << x << ", " << y;
    }
  }
  ASSERT_EQ(Vanto({"render", "blocks", image_, Path("blocks.png")}).status, 0);
  ASSERT_EQ(Vanto({"render", "sheet", image_, Path("sheet.png"), "--palette", "5"}).status, 0);
  EXPECT_EQ(QImage(QString::fromStdString(Path("blocks.png"))).size(), QSize(256, 256));
  EXPECT_EQ(QImage(QString::fromStdString(Path("sheet.png"))).size(), QSize(128, 256));
}

TEST_F(VantoTest, ImportSavesOnlyWhatChangedThroughTheEditorsSavePath) {
  ASSERT_EQ(Vanto({"export", image_, Path("tiled")}).status, 0);
  const rom::Bytes original = Image();

  // An export imported unchanged must find nothing to save; the comparison of the bytes shows that
  // nothing else, such as the checksum, was altered on the way.
  const clitest::Outcome same = Vanto({"import", image_, Path("tiled/map.tmx")});
  EXPECT_EQ(same.status, 0) << same;
  EXPECT_THAT(same.out, HasSubstr("no entry of the map changed"));
  EXPECT_EQ(Image(), original);

  const rom::EntryTable mapBefore = Table(rom::MapLayout());
  tmx::TileMap map = tmx::ReadMap(Path("tiled/map.tmx"));
  // Id 2749 is tile 700 of palette 2, and the flip becomes bit 0x8000. The priority layer is not
  // touched here, so the value expected below holds because entry 100 has no priority in the
  // sample image.
  map.layers[0].cells[100] = (1 + 2 * 1024 + 700) | tmx::kFlippedVertically;
  // Only the marker is set, so entry 101 keeps its tile, palette and flips and gains bit 0x2000.
  // It must start without priority, or the count of changed entries would be 1.
  map.layers[1].cells[101] = cli::kPriorityMarkerGid;
  tmx::WriteMap(Path("tiled/map.tmx"), map);
  const clitest::Outcome changed = Vanto({"import", image_, Path("tiled/map.tmx")});
  ASSERT_EQ(changed.status, 0) << changed;
  EXPECT_THAT(changed.out, HasSubstr("2 entries changed"));
  rom::EntryTable expected = mapBefore;
  expected.Set(100, 0x8000 | 2 << 10 | 700);
  expected.Set(101, static_cast<std::uint16_t>(mapBefore.At(101) | 0x2000));
  EXPECT_EQ(Table(rom::MapLayout()), expected);
  EXPECT_EQ(Vanto({"verify", image_}).status, 0);

  // The blocks: entries before 2304 stay, whatever the file says.
  const rom::EntryTable blocksBefore = Table(rom::BlockLayout());
  tmx::TileMap blocks = tmx::ReadMap(Path("tiled/blocks.tmx"));
  // Cell 0 is the top left of block 0, which is entry 2304. Id 1 is tile 0 of palette 0 without
  // flips, so that entry becomes 0 and all others stay.
  blocks.layers[0].cells[0] = 1;
  // Written with gzip, where the map above used the default encoding, so the import also has to
  // read this form.
  tmx::WriteMap(Path("tiled/blocks.tmx"), blocks, tmx::Encoding::Base64Gzip);
  ASSERT_EQ(Vanto({"import", image_, Path("tiled/blocks.tmx")}).status, 0);
  const rom::EntryTable blocksAfter = Table(rom::BlockLayout());
  for (std::size_t n = 0; n < rom::kBlockEntries; ++n) {
    ASSERT_EQ(blocksAfter.At(n), n == rom::kFirstBlockEntry ? 0 : blocksBefore.At(n)) << "entry " << n;
  }
}

TEST_F(VantoTest, RefusedImportsLeaveTheImageAsItWas) {
  ASSERT_EQ(Vanto({"export", image_, Path("tiled")}).status, 0);
  tmx::TileMap map = tmx::ReadMap(Path("tiled/map.tmx"));
  map.layers[0].cells[323] |= tmx::kFlippedDiagonally;
  tmx::WriteMap(Path("tiled/map.tmx"), map);  // as if edited in Tiled
  // The file has the size of an image, but its address fields hold filler, so it fails when the
  // tables are looked up and not for its length.
  testsupport::WriteFile(Path("notes.smc"), rom::Bytes(rom::kSize1M, 0x55));
  const rom::Bytes original = Image();
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  // The import into notes.smc has two faults, the filler image and the rotated cell. The expected
  // message shows that the image is reported first.
  const std::vector<Case> cases = {
      {{"import", image_, Path("tiled/map.tmx")}, "cell (3, 10) of layer \"tiles\" (entry 323) is rotated"},
      {{"export", image_, Path("tiled")}, "map.tmx exists and may hold edits not yet imported"},
      {{"import", image_, Path("absent.tmx")}, "Cannot open"},
      {{"import", image_, Path("tiled/palette0.tsx")}, "not a Tiled map"},
      {{"import", Path("notes.smc"), Path("tiled/map.tmx")}, "outside the image"},
      {{"export", Path("notes.smc"), Path("out")}, "outside the image"},
      {{"render", "map", Path("notes.smc"), Path("a.png")}, "outside the image"},
  };
  for (const Case& c : cases) {
    const clitest::Outcome outcome = Vanto(c.arguments);
    EXPECT_EQ(outcome.status, 1) << outcome;
    EXPECT_THAT(outcome.err, HasSubstr(c.message)) << outcome;
  }
  // Compared once after all cases, so a write by one of them would show here, whichever it was.
  EXPECT_EQ(Image(), original);
  EXPECT_EQ(rom::ReadImageFile(Path("notes.smc")), rom::Bytes(rom::kSize1M, 0x55));
  EXPECT_EQ(tmx::ReadMap(Path("tiled/map.tmx")).layers[0].cells, map.layers[0].cells) << "the edited map stays";
  const clitest::Outcome again = Vanto({"export", image_, Path("tiled"), "--overwrite"});
  EXPECT_EQ(again.status, 0) << again;
  // The rotation is gone because the overwriting export makes the map anew from the image and
  // keeps nothing of the old file.
  EXPECT_EQ(tmx::ReadMap(Path("tiled/map.tmx")).layers[0].cells[323] & tmx::kFlippedDiagonally, 0u);
  EXPECT_FALSE(std::filesystem::exists(Path("a.png")));
}

// Maps made to exhaust the reader. Each is refused quickly, within a
// memory limit a fraction of what decoding it would take, and its message
// names the real cause; the image is left as it was.
TEST_F(VantoTest, HostileMapsAreRefusedWithinLimitsNamingTheCause) {
  ASSERT_EQ(Vanto({"export", image_, Path("tiled")}).status, 0);
  const std::string exported = testsupport::ReadText(Path("tiled/map.tmx"));
  // Cuts the exported map into three pieces: the tileset lines, the first layer up to the end of
  // its data, and the rest from that "</data>" on. Text put between the last two lands inside the
  // first layer's data.
  const std::string tilesets =
      exported.substr(exported.find("<tileset"), exported.find("<layer") - exported.find("<tileset"));
  const std::string csvTiles =
      exported.substr(exported.find("<layer"), exported.find("</data>") - exported.find("<layer"));
  const std::string priority =
      exported.substr(exported.find("</data>"), exported.find("</map>") - exported.find("</data>"));
  // The folder is copied before the pipes are made, so its map is whole except for one tileset.
  // The cases in "tiled" keep their real palette3.tsx.
  std::filesystem::create_directory(Path("piped"));
  for (const auto& entry : std::filesystem::directory_iterator(Path("tiled"))) {
    std::filesystem::copy(entry.path(), Path("piped") / entry.path().filename());
  }
  // mkfifo fails on a name that is taken, so the copied file has to go first.
  std::filesystem::remove(Path("piped/palette3.tsx"));
  ASSERT_EQ(::mkfifo(Path("piped/palette3.tsx").c_str(), 0600), 0);
  // Opening a pipe for reading waits for a writer, and there is none here. A reader that did not
  // check the kind of file first would hang until the time limit.
  ASSERT_EQ(::mkfifo(Path("tiled/pipe.tmx").c_str(), 0600), 0);

  struct Case {
    const char* what;
    std::string file;  // in the test's folder
    std::string text;  // empty: the file is there already
    std::string message;
  };
  // The sizes are far beyond the limit if taken at face value: 40 layers of 16 MiB are 640 MiB,
  // and 25,000 uses of 4,000 spaces are 100,000,000 characters. The file itself stays small in
  // both cases.
  const std::vector<Case> cases = {
      {"40 layers of 2048 x 2048 cells", "tiled/huge.tmx",
       MapText(2048, 2048, Repeated(EmptyLayer("tiles", 2048, 2048), 40)), "huge.tmx: the map is too large"},
      {"a map of neither size, whose data is never decoded", "tiled/tall.tmx",
       MapText(32, 64, LayerText("tiles", 32, 64, tmx::Encoding::Base64Zlib, "not base64 at all")),
       "the map is 32 x 64 cells; the map is 32 x 256 and the blocks are 32 x 32"},
      {"20,000 layers named x", "tiled/layers.tmx", MapText(32, 256, Repeated(EmptyLayer("x", 32, 256), 20000)),
       "the map has a tile layer \"x\"; only the layers \"tiles\" and \"priority\" become entries"},
      {"an entity of 4,000 spaces used 25,000 times", "tiled/entity.tmx",
       MapText(32, 256, tilesets + csvTiles + Repeated("&e;", 25000) + priority,
               "<!DOCTYPE map [<!ENTITY e \"" + std::string(4000, ' ') + "\">]>\n"),
       "entity.tmx: the file declares a document type (<!DOCTYPE>), which Tiled never writes"},
      {"20,000 references to one tileset", "tiled/references.tmx",
       MapText(32, 256, Repeated("<tileset firstgid=\"1\" source=\"palette0.tsx\"/>\n", 20000)),
       "references.tmx: over the limit of 64 tilesets for a map"},
      {"a map cut short inside its data", "tiled/cut.tmx", exported.substr(0, exported.size() / 3),
       "cut.tmx: layer \"tiles\": the file ends before its last element is closed; it may have been cut short"},
      {"a named pipe as the map", "tiled/pipe.tmx", "",
       "Cannot open " + Path("tiled/pipe.tmx") + ": is not a regular file"},
      {"a named pipe as a tileset", "piped/map.tmx", "",
       "Cannot open " + Path("piped/palette3.tsx") + ": is not a regular file"},
  };
  const rom::Bytes original = Image();
  for (const Case& c : cases) {
    const std::string path = Path(c.file);
    // The pipe cases have no text and must skip this: opening their pipe for writing would wait
    // for a reader.
    if (!c.text.empty()) WriteText(path, c.text);
    // 128 MiB of data memory and 20 seconds. A run killed for time would end with 137, so status 1
    // means that the program refused the map itself.
    const clitest::Outcome outcome = clitest::RunLimited(VANTO_PROGRAM, {"import", image_, path}, 128 * 1024, 20);
    EXPECT_EQ(outcome.status, 1) << c.what << "\n" << outcome;
    EXPECT_THAT(outcome.err, HasSubstr(c.message)) << c.what;
  }
  EXPECT_EQ(Image(), original);
}

// What stands under a name, the link itself when it is one.
mode_t KindAt(const std::string& path) {
  struct stat status {};
  // lstat does not follow a link. A name that is not there gives 0, which is no file kind, so a
  // comparison with S_IFREG or S_IFIFO then fails.
  return ::lstat(path.c_str(), &status) == 0 ? status.st_mode & S_IFMT : 0;
}

TEST_F(VantoTest, ExportNeverWritesThroughLinksPlantedInItsFolder) {
  std::filesystem::create_directory(Path("tiled"));
  WriteText(Path("victim"), "precious");
  // A link's target is taken from the link's own folder, so "../victim" is the file written above.
  // The second link points at nothing: writing through it would create "created".
  std::filesystem::create_symlink("../victim", Path("tiled/palette0.tsx"));
  std::filesystem::create_symlink("../created", Path("tiled/map.tmx"));

  // The link map.tmx leads nowhere, so a test for existence that follows links would call the name
  // free. The refusal shows that the link itself counts.
  const clitest::Outcome refused = Vanto({"export", image_, Path("tiled")});
  EXPECT_EQ(refused.status, 1) << refused;
  EXPECT_THAT(refused.err, HasSubstr("map.tmx exists and may hold edits not yet imported")) << "a link is a name taken";
  const clitest::Outcome replaced = Vanto({"export", image_, Path("tiled"), "--overwrite"});
  EXPECT_EQ(replaced.status, 0) << replaced;

  // Both targets are checked: the existing one keeps its text and the missing one stays missing.
  // The two names in the folder are now regular files.
  EXPECT_EQ(testsupport::ReadText(Path("victim")), "precious");
  EXPECT_FALSE(std::filesystem::exists(Path("created")));
  EXPECT_EQ(KindAt(Path("tiled/palette0.tsx")), S_IFREG);
  EXPECT_EQ(KindAt(Path("tiled/map.tmx")), S_IFREG);
  EXPECT_EQ(tmx::ReadMap(Path("tiled/map.tmx")).layers.size(), 2u);
}

// Whatever stands under an output's name and is not a regular file is
// refused and stays as it was, a link to one too; a link to a regular file
// or to nothing is replaced itself, never written through.
TEST_F(VantoTest, OutputsThatAreNotRegularFilesAreRefusedAndLeftAsTheyWere) {
  ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
  // Makes a function that places a link to `target`. The target is captured by value because the
  // function is kept in the table and called after this one has returned. create_symlink throws
  // when it fails, so true means that the link exists.
  const auto link = [](std::string target) {
    return [target](const std::string& path) {
      std::filesystem::create_symlink(target, path);
      return true;
    };
  };
  struct Case {
    const char* what;
    std::function<bool(const std::string& path)> arrange;  // false: it cannot be arranged here
    std::string message;
  };
  const std::vector<Case> cases = {
      {"a named pipe", [](const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; },
       "it is a named pipe, not a regular file"},
      {"a folder", [](const std::string& path) { return std::filesystem::create_directory(path); },
       "it is a folder, not a regular file"},
      {"a character device (root only)",
       [](const std::string& path) { return ::mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0; },
       "it is a character device, not a regular file"},
      {"a link to a named pipe", link(Path("pipe")), "it is a symbolic link to a named pipe, not a regular file"},
      // Standard output, whatever it is (here the file the test reads).
      {"a link into /proc", link("/proc/self/fd/1"), "it is a symbolic link to a process's open file"},
  };
  const std::string out = Path("out.png");
  for (const Case& c : cases) {
    // Clears what the case before left. remove takes a pipe, an empty folder or a link, and for a
    // link it takes the link and not its target.
    std::filesystem::remove(out);
    // Making a device needs rights that an ordinary user lacks; the case is then passed over and
    // the others still run.
    if (!c.arrange(out)) continue;
    // The kind is noted before the command runs, so the check after it covers links and devices
    // alike without naming each.
    const mode_t kind = KindAt(out);
    const clitest::Outcome outcome = Vanto({"render", "map", image_, out});
    EXPECT_EQ(outcome.status, 1) << c.what << "\n" << outcome;
    EXPECT_THAT(outcome.err, HasSubstr("Cannot write " + out + ": " + c.message)) << c.what;
    EXPECT_EQ(KindAt(out), kind) << c.what;
    // For the link into /proc this matters most: a picture written through it would arrive on the
    // standard output read here.
    EXPECT_THAT(outcome.out, IsEmpty()) << c.what;
  }
  // The same refusal for a name outside the scratch folder, which is itself a link to the
  // process's open file.
  const clitest::Outcome standardOutput = Vanto({"render", "map", image_, "/dev/stdout"});
  EXPECT_EQ(standardOutput.status, 1);
  EXPECT_THAT(standardOutput.err,
              HasSubstr("Cannot write /dev/stdout: it is a symbolic link to a process's open file"));
  EXPECT_EQ(KindAt(Path("pipe")), S_IFIFO);

  WriteText(Path("victim"), "precious");
  // One target exists and the other does not. In both cases the link must give way to a regular
  // file, and the checks after the loop look at the targets.
  for (const std::string& target : {Path("victim"), Path("nowhere")}) {
    std::filesystem::remove(out);
    std::filesystem::create_symlink(target, out);
    const clitest::Outcome replaced = Vanto({"render", "map", image_, out});
    EXPECT_EQ(replaced.status, 0) << replaced;
    EXPECT_EQ(KindAt(out), S_IFREG) << "the link itself is replaced";
  }
  EXPECT_EQ(testsupport::ReadText(Path("victim")), "precious");
  EXPECT_FALSE(std::filesystem::exists(Path("nowhere")));

  // An export checks every name before it writes anything.
  std::filesystem::create_directory(Path("tiled"));
  // The pipe takes the place of a file from the middle of the set. An export that checked each
  // name only as it wrote it would have left palette0.png behind; the count of 1 below is the pipe
  // alone.
  ASSERT_EQ(::mkfifo(Path("tiled/palette3.png").c_str(), 0600), 0);
  const clitest::Outcome exported = Vanto({"export", image_, Path("tiled")});
  EXPECT_EQ(exported.status, 1);
  EXPECT_THAT(exported.err, HasSubstr("Cannot write " + Path("tiled/palette3.png") + ": it is a named pipe"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Path("tiled")), {}), 1) << "nothing was written";
  EXPECT_EQ(KindAt(Path("tiled/palette3.png")), S_IFIFO);
}

TEST_F(VantoTest, MemoryRunningOutIsNamed) {
  testsupport::WriteFile(Path("largest.smc"), rom::Bytes(rom::kLargestImage, 0));
  struct Case {
    std::vector<std::string> arguments;
    long dataKiB;  // far less than the command needs, more than starting it does
  };
  // The first limit is 6 MiB. In the second case, a zoom of 8 makes a picture of 2048 x 16384
  // pixels, which at one byte each would already fill the 32 MiB allowed.
  const std::vector<Case> cases = {
      {{"info", Path("largest.smc")}, 6 * 1024},
      {{"render", "map", image_, Path("map.png"), "--zoom", "8"}, 32 * 1024},
  };
  for (const Case& c : cases) {
    const clitest::Outcome outcome = clitest::RunLimited(VANTO_PROGRAM, c.arguments, c.dataKiB, 20);
    // Status 1 shows that the program caught the failure and ended by itself; a crash or the time
    // limit would give another status.
    EXPECT_EQ(outcome.status, 1) << outcome;
    EXPECT_THAT(outcome.err,
                HasSubstr("vanto: there is not enough memory to finish the command \"" + c.arguments.front() + "\""));
  }
  // The picture that did not fit must not leave an empty or partial file under its name.
  EXPECT_FALSE(std::filesystem::exists(Path("map.png")));
}

// Every file the command line writes, on a disk that is full: each command
// says so, and leaves no file behind.
TEST_F(VantoTest, AFullDiskIsNamedAndLeavesNothingBehind) {
  const std::string disk = Path("disk");
  std::filesystem::create_directory(disk);
  const std::vector<std::vector<std::string>> commands = {
      {"render", "map", image_, disk + "/map.png"},
      {"render", "map", image_, disk + "/map8.png", "--zoom", "8"},
      {"export", image_, disk + "/tiled"},
  };
  // The mount, the commands and the listing all run inside the child, and the string it returns
  // carries the results out. The assertions wait until it is back in this process.
  const std::string report = testsupport::InChild([&] {
    if (std::string why = testsupport::EnterOwnMountNamespace(); !why.empty()) return "skip " + why;
    // The returns of a lambda must agree in type, so this literal is made a std::string like the
    // other results. Its "skip " prefix tells the test below to skip and not to fail.
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=256k") != 0) return std::string("skip no tmpfs here");
    testsupport::FillUp(disk);
    std::string said;
    for (const auto& arguments : commands) {
      const clitest::Outcome outcome = Vanto(arguments);
      said += std::to_string(outcome.status) + " " + outcome.err;
    }
    // Lists the files that remain, and passes over folders, so an empty "tiled" would not count.
    // The filler that used up the disk is the one name expected.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(disk)) {
      if (!entry.is_directory()) said += "left " + entry.path().filename().string() + "\n";
    }
    return said;
  });
  if (report.rfind("skip ", 0) == 0) GTEST_SKIP() << report.substr(5);
  EXPECT_EQ(report, "1 vanto: Cannot write " + disk + "/map.png: No space left on device\n" + "1 vanto: Cannot write " +
                        disk + "/map8.png: No space left on device\n" + "1 vanto: Cannot write " + disk +
                        "/tiled/palette0.png: No space left on device\n" + "left filler\n");
}

// File names are the file system's bytes, UTF-8 or not.
TEST_F(VantoTest, NamesThatAreNotUtf8AreKeptByteForByte) {
  // What a name with the byte 0xFD would become as text, and back.
  WriteText(Path("render-\xEF\xBF\xBD.png"), "decoy");
  // The order matters: the import reads the map that the export before it has just written.
  const std::vector<std::vector<std::string>> commands = {
      {"render", "map", image_, Path("render-\xFD.png")},
      {"export", image_, Path("export-\xFE")},
      {"import", image_, Path("export-\xFE/map.tmx")},
  };
  for (const auto& arguments : commands) {
    const clitest::Outcome outcome = Vanto(arguments);
    EXPECT_EQ(outcome.status, 0) << outcome;
  }
  // In the commands above only the folder had such a byte in the import. This copy puts one in the
  // map's own name as well.
  std::filesystem::copy_file(Path("export-\xFE/map.tmx"), Path("export-\xFE/map-\xFB.tmx"));
  const clitest::Outcome renamed = Vanto({"import", image_, Path("export-\xFE/map-\xFB.tmx")});
  EXPECT_EQ(renamed.status, 0) << renamed;
  EXPECT_EQ(testsupport::ReadText(Path("render-\xFD.png")).substr(0, 4), "\x89PNG");
  // If the name had gone through text, 0xFD would have become the replacement character and the
  // picture would have landed on this file.
  EXPECT_EQ(testsupport::ReadText(Path("render-\xEF\xBF\xBD.png")), "decoy");
}

// The checksum as info and checksum report it, set right by --fix through
// the save path, which backs the image up first; only a file that looks
// like an image of the game is written.
TEST_F(VantoTest, ChecksumIsReportedAndFixedThroughTheSavePath) {
  const rom::Bytes original = Image();
  // A data folder of its own, so the backups counted below are those made in this test.
  const std::vector<std::string> data = {"XDG_DATA_HOME=" + Path("data")};
  const clitest::Outcome wrong = Vanto({"checksum", image_});
  EXPECT_EQ(wrong.status, 1) << wrong;
  // A checksum and its complement add up to $FFFF when they belong together, which $EAEA twice
  // cannot do.
  EXPECT_THAT(wrong.out, HasSubstr("checksum $EAEA, complement $EAEA: they do not match the contents, which give"));
  EXPECT_THAT(Vanto({"info", image_}).out, HasSubstr("cartridge header: checksum $EAEA, complement $EAEA: they do"));
  const QJsonObject info =
      QJsonDocument::fromJson(QByteArray::fromStdString(Vanto({"info", image_, "--json"}).out)).object();
  EXPECT_FALSE(info["checksum"].toObject()["matches"].toBool());
  EXPECT_EQ(info["checksum"].toObject()["checksum"].toString(), "$EAEA");

  const clitest::Outcome fixed = clitest::Run(VANTO_PROGRAM, {"checksum", image_, "--fix"}, data);
  ASSERT_EQ(fixed.status, 0) << fixed;
  EXPECT_THAT(fixed.out, HasSubstr(": they match the contents"));
  EXPECT_THAT(fixed.out, HasSubstr("the image as it was is backed up in " + Path("data/vanto/backups/game.smc-")));
  rom::Bytes image = Image();
  EXPECT_TRUE(rom::ReadChecksum(image).Matches());
  // Puts the original four bytes back into the copy read from disk, after the new ones have been
  // checked. Whatever still differs from the original would be a change elsewhere in the image.
  std::copy_n(original.begin() + rom::kChecksumComplementAt, 4, image.begin() + rom::kChecksumComplementAt);
  EXPECT_EQ(image, original) << "only the four bytes changed";
  EXPECT_EQ(Vanto({"checksum", image_}).status, 0);
  // A second run finds the checksum right and writes nothing, so it makes no backup either: the
  // list below has two lines, its heading and the one backup.
  const clitest::Outcome again = clitest::Run(VANTO_PROGRAM, {"checksum", image_, "--fix"}, data);
  EXPECT_EQ(again.status, 0) << again;
  EXPECT_THAT(again.out, HasSubstr("nothing to set, the image is left as it was"));
  const std::string backups = clitest::Run(VANTO_PROGRAM, {"backups", image_}, data).out;
  EXPECT_EQ(std::count(backups.begin(), backups.end(), '\n'), 2) << backups;

  // The filler file's checksum could be computed like that of any file, so the refusal has to come
  // from the look of its contents; its bytes must stay.
  testsupport::WriteFile(Path("notes.smc"), rom::Bytes(rom::kSize1M, 0x55));
  const clitest::Outcome notAnImage = Vanto({"checksum", Path("notes.smc"), "--fix"});
  EXPECT_EQ(notAnImage.status, 1);
  EXPECT_THAT(notAnImage.err, HasSubstr("does not look like an image of the game"));
  EXPECT_EQ(rom::ReadImageFile(Path("notes.smc")), rom::Bytes(rom::kSize1M, 0x55));
  EXPECT_THAT(Vanto({"checksum", Path("absent.smc")}).err, HasSubstr("Cannot open"));
}

// Each import is a run of its own: it backs the image up before it writes,
// keeping as many as the editors' settings say (0: none), and sets the
// checksum when they say so; backups lists them newest first.
TEST_F(VantoTest, ImportBacksUpAndSetsTheChecksumAsTheSettingsSay) {
  ASSERT_EQ(Vanto({"export", image_, Path("tiled")}).status, 0);
  const std::vector<std::string> user = {"XDG_DATA_HOME=" + Path("data"), "XDG_CONFIG_HOME=" + Path("config")};
  // Changes one cell to tile 40 of palette 5, imports the map and returns the image as it was
  // before, which is what the new backup should hold. Each call needs a different cell: the edits
  // stay in the map file, and a cell used before would change nothing.
  const auto importWith = [&](int cell) {
    tmx::TileMap map = tmx::ReadMap(Path("tiled/map.tmx"));
    map.layers[0].cells[static_cast<std::size_t>(cell)] = 1 + 5 * 1024 + 40;
    tmx::WriteMap(Path("tiled/map.tmx"), map);
    const rom::Bytes before = Image();
    const clitest::Outcome outcome = clitest::Run(VANTO_PROGRAM, {"import", image_, Path("tiled/map.tmx")}, user);
    EXPECT_EQ(outcome.status, 0) << outcome;
    return before;
  };
  const auto listed = [&] { return clitest::Run(VANTO_PROGRAM, {"backups", image_}, user).out; };
  EXPECT_THAT(listed(), HasSubstr("no backups of " + image_ + " in " + Path("data/vanto/backups/game.smc-")));

  const rom::Bytes first = importWith(10);
  const rom::Bytes second = importWith(11);
  const std::string list = listed();
  EXPECT_THAT(list, HasSubstr("backups of " + image_ + " in "));
  std::vector<std::string> paths;
  // Collects the text from each mention of the data folder to the end of its line. The heading
  // names the backups' folder, so the first path found is not a backup.
  for (std::size_t at = list.find(Path("data/")); at != std::string::npos; at = list.find(Path("data/"), at + 1)) {
    paths.push_back(list.substr(at, list.find('\n', at) - at));
  }
  ASSERT_EQ(paths.size(), 3u) << list;  // the folder, then two backups
  // Newest first: the second import's backup holds the image after the first import, and the one
  // after it holds the image from before both.
  EXPECT_EQ(rom::ReadImageFile(paths[1]), second);
  EXPECT_EQ(rom::ReadImageFile(paths[2]), first);
  EXPECT_THAT(list, HasSubstr(" UTC  1,049,088 bytes  "));

  const auto lines = [](const std::string& text) { return std::count(text.begin(), text.end(), '\n'); };
  std::filesystem::create_directories(Path("config/vanto"));
  // The stream is a temporary and closes at the end of the statement, so the settings are on disk
  // before the next run reads them.
  std::ofstream(Path("config/vanto/editors.conf")) << "[saving]\nbackupsKept=1\n";
  importWith(12);
  // The heading and one backup: with a limit of 1, the new backup stays and the two older ones go.
  EXPECT_EQ(lines(listed()), 2) << listed();
  std::ofstream(Path("config/vanto/editors.conf")) << "[saving]\nbackupsKept=0\nfixChecksum=true\n";
  const std::string kept = listed();
  // The checksum has to be wrong at this point, or the check after the import would prove nothing.
  ASSERT_FALSE(rom::ReadChecksum(Image()).Matches());
  importWith(13);
  // With 0 no backup is added, and those made earlier are not deleted either.
  EXPECT_EQ(listed(), kept);
  EXPECT_TRUE(rom::ReadChecksum(Image()).Matches());

  // A backup that cannot be made: a warning, and the import goes on.
  std::ofstream(Path("config/vanto/editors.conf")) << "[saving]\nbackupsKept=3\n";
  // A regular file stands where the data folder should be, so no folder for backups can be made
  // under it.
  testsupport::WriteFile(Path("no-folder"), {0});
  tmx::TileMap map = tmx::ReadMap(Path("tiled/map.tmx"));
  map.layers[0].cells[14] = 1 + 5 * 1024 + 41;
  tmx::WriteMap(Path("tiled/map.tmx"), map);
  // Only the data folder is replaced; user[1] still points to the settings that ask for three
  // backups.
  const clitest::Outcome warned = clitest::Run(VANTO_PROGRAM, {"import", image_, Path("tiled/map.tmx")},
                                               {"XDG_DATA_HOME=" + Path("no-folder"), user[1]});
  EXPECT_EQ(warned.status, 0) << warned;
  EXPECT_THAT(warned.out, HasSubstr("1 entries changed"));
  EXPECT_THAT(warned.err, HasSubstr("vanto: warning: Cannot back up " + image_));
  EXPECT_THAT(warned.err, HasSubstr("; saved without a backup"));
}

}  // namespace
