// The round trip through the real Tiled (Debian's package, run headless):
// its renderer draws the exported maps exactly as vanto and the editors
// do, its saves of them import back losslessly, and edits made through its
// own editing API import as those edits and nothing else.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>
#include <filesystem>

#include "cli/tiledtables.h"
#include "rom/entrytable.h"
#include "rom/layout.h"
#include "rom/load.h"
#include "rom/render.h"
#include "romtest.h"
#include "runprogram.h"
#include "testsupport/imagebuilder.h"

namespace {

using cli::TiledTable;
using ::testing::HasSubstr;

// Image k of eight: map entry n holds 8n + k, so the eight maps hold all
// 65,536 entry values; the blocks hold a scattering of values too.
testsupport::ImagePlan AllValuesPlan(int k) {
  testsupport::ImagePlan plan = testsupport::SamplePlan();
  for (std::size_t n = 0; n < rom::kMapEntries; ++n) {
    // The largest value is 8 x 8191 + 7 = 65,535, so the cast loses nothing. For n = 1000 and k =
    // 3 the word is 8003, or 0x1F43, stored as 0x1F in the high table and 0x43 in the low one.
    const auto word = static_cast<std::uint16_t>(8 * n + static_cast<std::size_t>(k));
    plan.mapHigh[n] = static_cast<std::uint8_t>(word >> 8);
    plan.mapLow[n] = static_cast<std::uint8_t>(word);
  }
  for (std::size_t n = 0; n < rom::kBlockEntries; ++n) {
    // The cast keeps the product modulo 65,536. As the multiplier is odd, entries of one image
    // less than 65,536 apart get different words. For n = 2 and k = 1, 89,197 wraps to 23,661, or
    // 0x5C6D.
    const auto word = static_cast<std::uint16_t>(n * 40503u + static_cast<std::size_t>(k) * 8191u);
    plan.blockHigh[n] = static_cast<std::uint8_t>(word >> 8);
    plan.blockLow[n] = static_cast<std::uint8_t>(word);
  }
  return plan;
}

::testing::AssertionResult SamePixels(const std::string& expectedPath, const std::string& actualPath) {
  // One common format makes the comparison about colours, not about how each program stored its
  // PNG. A picture that fails to load stays null through the conversion.
  const QImage expected = QImage(QString::fromStdString(expectedPath)).convertToFormat(QImage::Format_ARGB32);
  const QImage actual = QImage(QString::fromStdString(actualPath)).convertToFormat(QImage::Format_ARGB32);
  // This must come before the comparison: two missing pictures have equal sizes and no pixels, and
  // would pass as the same.
  if (expected.isNull() || actual.isNull()) return ::testing::AssertionFailure() << "a picture is missing";
  if (expected.size() != actual.size()) {
    return ::testing::AssertionFailure() << "sizes differ: " << expected.width() << "x" << expected.height() << " and "
                                         << actual.width() << "x" << actual.height();
  }
  for (int y = 0; y < expected.height(); ++y) {
    for (int x = 0; x < expected.width(); ++x) {
      if (expected.pixel(x, y) != actual.pixel(x, y)) {
        return ::testing::AssertionFailure() << "first difference at (" << x << ", " << y << "): " << std::hex
                                             << expected.pixel(x, y) << " and " << actual.pixel(x, y);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// Gives each test a scratch folder of its own and runs both programs as separate processes, so
// everything passes between them through files in that folder. The helpers report failure by fatal
// assertions, which callers must wrap to stop as well.
class RealTiled : public ::testing::Test {
 protected:
  // Skipping here also keeps the test body from running. The runtime folder gets mode 0700 because
  // the XDG rules want it open to its owner alone.
  void SetUp() override {
    if (!clitest::OnPath("tiled") || !clitest::OnPath("tmxrasterizer")) {
      GTEST_SKIP() << "Tiled is not installed (Debian package tiled, which scripts/test.sh installs)";
    }
    // Tiled keeps its settings and looks for extensions under these.
    std::filesystem::create_directories(Path("config/tiled/extensions"));
    ::mkdir(Path("runtime").c_str(), 0700);
  }

  std::string Path(const std::string& name) const { return folder_.Path(name); }

  // The offscreen platform lets Qt run without a display. Pointing the configuration at the
  // scratch folder keeps the user's own Tiled settings and extensions out of the result, and lets
  // a test install an extension.
  clitest::Outcome Tiled(const std::string& program, const std::vector<std::string>& arguments) const {
    return clitest::Run(
        program, arguments,
        {"QT_QPA_PLATFORM=offscreen", "XDG_CONFIG_HOME=" + Path("config"), "XDG_RUNTIME_DIR=" + Path("runtime")});
  }

  // Runs vanto; a failure ends the test with what it said.
  void Vanto(const std::vector<std::string>& arguments) const {
    const clitest::Outcome outcome = clitest::Run(VANTO_PROGRAM, arguments);
    // A fatal assertion leaves only this function, so callers need ASSERT_NO_FATAL_FAILURE around
    // the call; without it they would go on with files that were never written.
    ASSERT_EQ(outcome.status, 0) << ::testing::PrintToString(arguments) << "\n" << outcome;
  }

  void ExportMap(const std::string& source, const std::string& target) const {
    // No format is named, so Tiled goes by the target's ending: the same helper writes .tmx and
    // .json.
    const clitest::Outcome outcome = Tiled("tiled", {"--export-map", source, target});
    ASSERT_EQ(outcome.status, 0) << outcome;
  }

  // A fresh image to import into, other than the one exported from.
  std::string FreshImage(const std::string& name) const {
    testsupport::WriteFile(Path(name), testsupport::SampleImage());
    return Path(name);
  }

  // Reads the table back from the image file on every call, so a result shows the file as it was
  // at that moment and does not follow later imports.
  static rom::EntryTable Table(const std::string& image, TiledTable kind) {
    return rom::EntryTable::FromLoaded(rom::LoadRom(image, cli::LayoutOf(kind)).tables);
  }

  testsupport::ScratchFolder folder_;
};

TEST_F(RealTiled, RasterizerDrawsTheExportedMapsAsTheEditorsDo) {
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE("image " + std::to_string(k));
    const std::string image = Path("values.smc");
    const std::string dir = Path("export" + std::to_string(k));
    // Each round overwrites the same image file but exports to a new folder, so no picture of an
    // earlier round can stand in for one that was not written.
    testsupport::WriteFile(image, testsupport::BuildImage(AllValuesPlan(k)));
    ASSERT_NO_FATAL_FAILURE(Vanto({"export", image, dir}));
    for (const char* picture : {"map", "blocks"}) {
      const std::string ours = dir + "/" + picture + "-vanto.png";
      const std::string theirs = dir + "/" + picture + "-tiled.png";
      ASSERT_NO_FATAL_FAILURE(Vanto({"render", picture, image, ours}));
      // The map's second layer, which marks priority, is exported invisible, and the rasterizer
      // leaves invisible layers out. The marks thus do not disturb the comparison.
      const clitest::Outcome rendered = Tiled("tmxrasterizer", {dir + "/" + picture + ".tmx", theirs});
      ASSERT_EQ(rendered.status, 0) << rendered;
      EXPECT_TRUE(SamePixels(ours, theirs)) << picture;
    }
  }
  // Enlarged without smoothing, the two still agree.
  const std::string dir = Path("export7");
  // The image file still holds image 7, the last one written, and so matches the map in export7.
  ASSERT_NO_FATAL_FAILURE(Vanto({"render", "map", Path("values.smc"), dir + "/zoom-vanto.png", "--zoom", "2"}));
  ASSERT_EQ(
      Tiled("tmxrasterizer", {"--scale", "2", "--no-smoothing", dir + "/map.tmx", dir + "/zoom-tiled.png"}).status, 0);
  EXPECT_TRUE(SamePixels(dir + "/zoom-vanto.png", dir + "/zoom-tiled.png"));
}

TEST_F(RealTiled, MapsTiledResavesImportBackLosslessly) {
  struct Format {
    const char* option;   // vanto export's --encoding
    const char* savedAs;  // what Tiled's file must then say
  };
  for (int k = 0; k < 8; ++k) {
    const std::string image = Path("values" + std::to_string(k) + ".smc");
    testsupport::WriteFile(image, testsupport::BuildImage(AllValuesPlan(k)));
    // Tiled keeps a map's layer encoding when it saves, so each option leads the importer through
    // a different way of reading cell data.
    for (const Format format : {Format{"csv", "encoding=\"csv\""}, Format{"zlib", "compression=\"zlib\""}}) {
      SCOPED_TRACE("image " + std::to_string(k) + ", " + format.option);
      const std::string dir = Path("export" + std::to_string(k) + format.option);
      ASSERT_NO_FATAL_FAILURE(Vanto({"export", image, dir, "--encoding", format.option}));
      // The blocks of every second image: they share all the code but the layout.
      const bool withBlocks = k % 2 == 0;
      for (const TiledTable kind : {TiledTable::Map, TiledTable::Blocks}) {
        if (kind == TiledTable::Blocks && !withBlocks) continue;
        const std::string name = cli::TableName(kind);
        const std::string resaved = dir + "/" + name + "-resaved.tmx";
        ASSERT_NO_FATAL_FAILURE(ExportMap(dir + "/" + name + ".tmx", resaved));
        // Without this check a change of encoding on Tiled's side would leave one of the two
        // readers untested while the test still passed.
        ASSERT_THAT(testsupport::ReadText(resaved), HasSubstr(format.savedAs));
        ASSERT_THAT(testsupport::ReadText(resaved), HasSubstr("tiledversion=")) << "Tiled wrote it";

        // The target is written anew for each import; otherwise entries left by the previous one
        // could hide some that this import failed to write.
        const std::string target = FreshImage("target.smc");
        // Must be read before the import, which changes the target in place.
        const rom::EntryTable before = Table(target, kind);
        ASSERT_NO_FATAL_FAILURE(Vanto({"import", target, resaved}));
        const rom::EntryTable source = Table(image, kind);
        const rom::EntryTable after = Table(target, kind);
        // The blocks' table has entries before the first block that the import must leave alone:
        // those are compared with the target's old contents, the rest with the source image. For
        // the map, first is 0 and every entry must come from the source.
        const std::size_t first = kind == TiledTable::Map ? 0 : rom::kFirstBlockEntry;
        for (std::size_t n = 0; n < after.Size(); ++n) {
          ASSERT_EQ(after.At(n), (n < first ? before : source).At(n)) << name << " entry " << n;
        }
      }
    }
  }
}

// Tiled's own reading of the exported map, as JSON: every cell holds the
// tile, tileset and flips the entry means, whatever our reader thinks.
TEST_F(RealTiled, TiledReadsEachCellAsTheEntryMeans) {
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE("image " + std::to_string(k));
    const std::string image = Path("values.smc");
    testsupport::WriteFile(image, testsupport::BuildImage(AllValuesPlan(k)));
    const std::string dir = Path("json" + std::to_string(k));
    ASSERT_NO_FATAL_FAILURE(Vanto({"export", image, dir}));
    ASSERT_NO_FATAL_FAILURE(ExportMap(dir + "/map.tmx", dir + "/map.json"));
    QFile file(QString::fromStdString(dir + "/map.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject map = QJsonDocument::fromJson(file.readAll()).object();
    const QJsonArray layers = map["layers"].toArray();
    ASSERT_EQ(layers.size(), 2);
    EXPECT_EQ(layers[0].toObject()["name"].toString(), "tiles");
    EXPECT_EQ(layers[1].toObject()["visible"].toBool(), false);
    const QJsonArray tilesets = map["tilesets"].toArray();
    // Eight palettes of 1024 tiles take the ids 1 to 8192; the ninth tileset holds the priority
    // mark, with id 8193.
    ASSERT_EQ(tilesets.size(), 9);
    for (int palette = 0; palette < 8; ++palette) {
      const QJsonObject tileset = tilesets[palette].toObject();
      // Id 0 means an empty cell in Tiled, hence the 1: palette 3 starts at 3073.
      EXPECT_EQ(tileset["firstgid"].toInt(), 1 + 1024 * palette);
      EXPECT_EQ(tileset["source"].toString().toStdString(), cli::PaletteTilesetFile(palette));
    }
    const rom::EntryTable table = Table(image, TiledTable::Map);
    const QJsonArray tiles = layers[0].toObject()["data"].toArray();
    const QJsonArray marks = layers[1].toObject()["data"].toArray();
    ASSERT_EQ(tiles.size(), 8192);
    for (qsizetype n = 0; n < tiles.size(); ++n) {
      const std::uint16_t word = table.At(static_cast<std::size_t>(n));
      // Ids with the horizontal flip exceed the range of int, for which toInt would return its
      // default of 0; toInteger reads 64 bits.
      const auto id = static_cast<std::uint32_t>(tiles[n].toInteger());
      // The low 28 bits are the tile's id. Entry 0x5828 has tile 0x28, palette 6 and the
      // horizontal flip: 1 + 6 x 1024 + 40 = 6185, and with the flip's top bit the cell holds
      // 0x80001829.
      ASSERT_EQ(id & 0x0FFFFFFF, 1u + 1024u * (word >> 10 & 7) + (word & 0x3FF)) << "entry " << n;
      ASSERT_EQ((id & 0x80000000u) != 0, (word & 0x4000) != 0) << "horizontal flip of entry " << n;
      ASSERT_EQ((id & 0x40000000u) != 0, (word & 0x8000) != 0) << "vertical flip of entry " << n;
      // These two bits are Tiled's diagonal flip and hexagonal rotation, which a tile entry cannot
      // express.
      ASSERT_EQ(id & 0x30000000u, 0u) << "entry " << n;
      ASSERT_EQ(marks[n].toInteger(), word & 0x2000 ? 8193 : 0) << "priority of entry " << n;
    }
  }
}

TEST_F(RealTiled, EditsMadeInTiledImportAsThoseEditsAndNothingElse) {
  testsupport::ImagePlan plan = testsupport::SamplePlan();
  plan.mapHigh[0] |= 0x20;  // cell (0, 0) has priority, its copy's place not
  // Row 20, column 10 is where cell (0, 0) gets copied. 0x20 in the high byte is the word's
  // priority bit 0x2000, and 0xDF clears it.
  plan.mapHigh[20 * 32 + 10] &= 0xDF;
  plan.mapHigh[264] &= 0xDF;  // (8, 8) gets the mark, (9, 8) loses it
  plan.mapHigh[265] |= 0x20;
  // 0xE3 clears bits 2 to 4 of the high byte, the word's palette bits 10 to 12. Starting from
  // palette 5 ensures that the later change to palette 2 alters the entry.
  plan.mapHigh[231] = static_cast<std::uint8_t>((plan.mapHigh[231] & 0xE3) | 5 << 2);  // palette 5 at (7, 7)
  const std::string image = Path("game.smc");
  testsupport::WriteFile(image, testsupport::BuildImage(plan));
  // Taken before the import overwrites the image, as both the expectation and the count of changes
  // start from it.
  const rom::EntryTable before = Table(image, TiledTable::Map);

  // Tiled loads extensions when it starts, so the script has to be in place before the export
  // below.
  std::filesystem::copy_file(TILED_EDIT_SCRIPT, Path("config/tiled/extensions/edits.js"));
  ASSERT_NO_FATAL_FAILURE(Vanto({"export", image, Path("tiled")}));
  // The copy stays beside the original so that the tilesets it names are still found. Only its
  // ending differs from the map that was exported.
  std::filesystem::copy_file(Path("tiled/map.tmx"), Path("tiled/map.vedit"));
  ASSERT_NO_FATAL_FAILURE(ExportMap(Path("tiled/map.vedit"), Path("tiled/edited.tmx")));
  // Run directly, not through the helper, because the output is needed at the end for the number
  // of changes.
  const clitest::Outcome imported = clitest::Run(VANTO_PROGRAM, {"import", image, Path("tiled/edited.tmx")});
  ASSERT_EQ(imported.status, 0) << imported;

  rom::EntryTable expected = before;
  const auto entry = [](int column, int row) { return static_cast<std::size_t>(row * 32 + column); };
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) {
      // The tiles layer carries tile, palette and flips; priority stays put.
      const std::size_t to = entry(10 + x, 20 + y);
      // A source of 0x2C05 copied over 0x0001 gives 0x0C05: the source's priority is removed and
      // the place's own, here none, is put back. Reading from before, not from expected, keeps the
      // order of the edits from mattering.
      expected.Set(to, static_cast<std::uint16_t>((before.At(entry(x, y)) & ~0x2000) | (before.At(to) & 0x2000)));
    }
  }
  // The two exclusive ors toggle the horizontal flip at (5, 5) and the vertical one at (6, 5),
  // whatever the entries held.
  expected.Set(entry(5, 5), before.At(entry(5, 5)) ^ 0x4000);
  expected.Set(entry(6, 5), before.At(entry(6, 5)) ^ 0x8000);
  // The mask 0x1C00 covers the palette alone, so tile, flips and priority survive: palette 5,
  // 0x1400, becomes palette 2, 0x0800.
  expected.Set(entry(7, 7), static_cast<std::uint16_t>((before.At(entry(7, 7)) & ~0x1C00) | 2 << 10));
  expected.Set(entry(8, 8), before.At(entry(8, 8)) | 0x2000);
  expected.Set(entry(9, 8), before.At(entry(9, 8)) & ~0x2000);
  std::size_t changes = 0;
  for (std::size_t n = 0; n < rom::kMapEntries; ++n) changes += expected.At(n) != before.At(n);
  // Twelve cells are copied and five edited singly. A copied cell may equal what it replaces, so
  // fewer than 17 entries can differ.
  EXPECT_GE(changes, 14u) << "the edits change something";

  // Comparing whole tables also catches a change outside the edited cells.
  EXPECT_EQ(Table(image, TiledTable::Map), expected);
  EXPECT_THAT(imported.out, HasSubstr(std::to_string(changes) + " entries changed"));
}

}  // namespace
