// vanto diff, patch create and patch apply as a user runs them: what diff
// reports and draws, patches that reproduce the edited image whatever the
// copier headers (each checked with the tests' own applier), the refusals
// with their messages, and the rules for the files they write.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <filesystem>

#include "referencepatcher.h"
#include "rom/entrytable.h"
#include "rom/imagefile.h"
#include "rom/layout.h"
#include "rom/load.h"
#include "rom/palette.h"
#include "rom/render.h"
#include "romtest.h"
#include "runprogram.h"
#include "testsupport/imagebuilder.h"

namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Each call is a separate run of the built program, so two calls in a test share nothing but the
// files they leave in the scratch folder. The outcome carries the exit status, which is 0 for
// success, 1 for a refusal and 2 for a usage error, and the two output streams apart.
clitest::Outcome Vanto(const std::vector<std::string>& arguments) { return clitest::Run(VANTO_PROGRAM, arguments); }

// Drops the first 512 bytes without looking at them. The caller must know that a header is there:
// a headerless file would lose real contents, and a file shorter than the header would make the
// range invalid.
rom::Bytes WithoutHeader(const rom::Bytes& file) { return rom::Bytes(file.begin() + rom::kHeaderSize, file.end()); }

// Output that is not JSON gives an empty object rather than an exception, and looking up an absent
// key gives an undefined value. Undefined equals neither false nor 0, so a missing field fails the
// plain comparisons.
QJsonObject JsonOf(const clitest::Outcome& outcome) {
  return QJsonDocument::fromJson(QByteArray::fromStdString(outcome.out)).object();
}

// Pads to eight lower-case digits so the text can be matched within the program's messages: 0x1a2b
// becomes 00001a2b. The buffer holds those eight digits and the terminating zero.
std::string Hex(std::uint32_t crc) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", crc);
  return text;
}

// A clean 512 KiB image and the same after a save of a few edits, which
// moves the map's streams into a new bank and grows the image to 1 MiB.
class VantoPatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plan_ = testsupport::SamplePlan(rom::kSize512K);
    testsupport::WriteFile(clean_, testsupport::BuildImage(plan_));
    testsupport::WriteFile(edited_, testsupport::BuildImage(plan_));
    // The map is 32 cells wide, so an entry's index is row * 32 + column: 10 * 32 + 3 = 323, and
    // 255 * 32 + 31 = 8191 for the last cell.
    rom::EntryTable map = rom::EntryTable::FromLoaded(rom::LoadRom(edited_, rom::MapLayout()).tables);
    map.Set(323, 0x5828);  // (3,10)
    map.Set(8191, 0x0001);
    romtest::Save(edited_, rom::MapLayout(), map.ToTables());
    // Loaded afresh from the file the map save has just written, so the block edits start from the
    // grown image with its moved streams.
    rom::EntryTable blocks = rom::EntryTable::FromLoaded(rom::LoadRom(edited_, rom::BlockLayout()).tables);
    // Each block takes four entries, counted from 2304. Block 6 has index 5 and its bottom right
    // quadrant is number 3, so the entry is 2304 + 20 + 3 = 2327.
    blocks.Set(2304 + 4 * 5 + 3, 0x0007);  // block 6, bottom right
    blocks.Set(100, 0x0002);               // before the blocks
    romtest::Save(edited_, rom::BlockLayout(), blocks.ToTables());
  }

  std::string Path(const std::string& name) const { return folder_.Path(name); }

  // The test framework builds a new fixture for every test, so each starts with its own folder. It
  // must stay declared above the two paths, whose initialisers call it.
  testsupport::ScratchFolder folder_;
  // Describes the clean image. Tests copy it, alter one field and build again to get an image that
  // differs in a known place.
  testsupport::ImagePlan plan_;
  const std::string clean_ = folder_.Path("clean.smc");
  const std::string edited_ = folder_.Path("hack.smc");
};

TEST_F(VantoPatchTest, DiffNamesEveryChangedEntryAndWhatElseChanged) {
  const clitest::Outcome json = Vanto({"diff", clean_, edited_, "--json"});
  ASSERT_EQ(json.status, 0) << json;
  const QJsonObject diff = JsonOf(json);
  const QJsonArray map = diff["map"].toArray();
  ASSERT_EQ(map.size(), 2);
  // Compares the whole object, so an extra or missing key fails too. The value before the edit is
  // put together from the two byte streams of the plan: high byte * 256 + low byte.
  EXPECT_EQ(map[0].toObject(), (QJsonObject{{"column", 3},
                                            {"row", 10},
                                            {"entry", 323},
                                            {"before", plan_.mapHigh[323] * 256 + plan_.mapLow[323]},
                                            {"after", 0x5828}}));
  EXPECT_EQ(map[1].toObject()["column"], 31);
  EXPECT_EQ(map[1].toObject()["row"], 255);
  const QJsonArray blocks = diff["blocks"].toArray();
  ASSERT_EQ(blocks.size(), 1);
  // Blocks are numbered from 1 in the report, so index 5 is reported as 6.
  EXPECT_EQ(blocks[0].toObject()["block"], 6);
  EXPECT_EQ(blocks[0].toObject()["quadrant"], "bottom-right");
  EXPECT_EQ(blocks[0].toObject()["after"], 7);
  // Entry 100 lies before 2304 and belongs to no block. It is counted here and must not appear in
  // the list of blocks.
  EXPECT_EQ(diff["other_change_table_entries"], 1);
  EXPECT_EQ(diff["graphics_changed"], false);
  EXPECT_EQ(diff["palettes_changed"], false);
  // Sizes are those of the contents: the file sizes include the copier header, which the report
  // leaves out.
  EXPECT_EQ(diff["clean_size"], rom::kSize512K - rom::kHeaderSize);
  EXPECT_EQ(diff["image_size"], rom::kSize1M - rom::kHeaderSize);
  EXPECT_EQ(diff["table_moves"].toArray().size(), 4) << "every table moved into the new bank";
  EXPECT_GT(diff["bytes_differing"].toInteger(), 0);
  // The moved tables and their pointers account for every differing byte. A count above 0 would
  // mean that a save had touched something else, or that diff had put a byte in the wrong group.
  EXPECT_EQ(diff["bytes_differing_elsewhere"], 0) << "only the editors' tables and pointers changed";

  const clitest::Outcome text = Vanto({"diff", clean_, edited_});
  ASSERT_EQ(text.status, 0) << text;
  EXPECT_THAT(text.out, HasSubstr("map (3,10) #323: tile "));
  // $5828 taken apart: the low ten bits are $028, tile 40; the next three are 6, the palette; of
  // the three flags above them only the horizontal flip is set, shown as X with dashes for the
  // others.
  EXPECT_THAT(text.out, HasSubstr(" -> tile 40 pal 6 X-- $5828\n"));
  EXPECT_THAT(text.out, HasSubstr("map (31,255) #8191: "));
  EXPECT_THAT(text.out, HasSubstr("Block 6 of 256, bottom right #2327: "));
  // The match runs across the line break, which also fixes the order of the two summary lines.
  EXPECT_THAT(text.out, HasSubstr("2 map cells and 1 block quadrant differ\n1 entry of the change table before"));
  EXPECT_THAT(text.out, HasSubstr("graphics: the same\npalettes: the same\n"));
  EXPECT_THAT(text.out, HasSubstr("the map's low-byte stream moved from $0A:8000 to $10:8000"));
  EXPECT_THAT(text.out, HasSubstr("the image grew from 524,288 to 1,048,576 bytes"));
}

// Graphics and palettes are told apart from the entries; an image without
// its copier header compares like the same image with one.
TEST_F(VantoPatchTest, DiffTellsGraphicsAndPalettesAndTakesAnyHeader) {
  testsupport::ImagePlan repainted = plan_;
  // One flipped bit in one tile is the smallest change the graphics comparison has to notice.
  repainted.tiles[17][0] ^= 1;
  testsupport::ImagePlan recoloured = plan_;
  recoloured.paletteWords[3] ^= 0x0421;
  testsupport::WriteFile(Path("repainted.smc"), testsupport::BuildImage(repainted));
  testsupport::WriteFile(Path("recoloured.sfc"), WithoutHeader(testsupport::BuildImage(recoloured)));
  testsupport::WriteFile(Path("clean.sfc"), WithoutHeader(testsupport::BuildImage(plan_)));
  // The flags are what diff must report for each image. The last one differs from the clean file
  // in nothing but its missing header, so everything except the header flag must come out as
  // unchanged.
  const struct {
    std::string image;
    bool graphics;
    bool palettes;
    bool header;
  } cases[] = {
      {Path("repainted.smc"), true, false, true},
      {Path("recoloured.sfc"), false, true, false},
      {Path("clean.sfc"), false, false, false},
  };
  for (const auto& c : cases) {
    const clitest::Outcome outcome = Vanto({"diff", clean_, c.image, "--json"});
    ASSERT_EQ(outcome.status, 0) << outcome;
    const QJsonObject diff = JsonOf(outcome);
    EXPECT_EQ(diff["graphics_changed"], c.graphics) << c.image;
    EXPECT_EQ(diff["palettes_changed"], c.palettes) << c.image;
    EXPECT_EQ(diff["image_header"], c.header) << c.image;
    EXPECT_TRUE(diff["map"].toArray().isEmpty()) << c.image;
    // Tiles and palettes are not part of the editors' tables, so a change in them must show up as
    // bytes differing elsewhere, and an image without one must report none.
    EXPECT_EQ(diff["bytes_differing_elsewhere"].toInteger() > 0, c.graphics || c.palettes) << c.image;
  }
  // The size is that of a real image, so the refusal has to come from the contents.
  testsupport::WriteFile(Path("notes.smc"), rom::Bytes(rom::kSize512K, 0x55));
  const clitest::Outcome refused = Vanto({"diff", clean_, Path("notes.smc")});
  EXPECT_EQ(refused.status, 1);
  EXPECT_THAT(refused.err, HasSubstr("Cannot load " + Path("notes.smc") + ": "));
  EXPECT_THAT(refused.out, IsEmpty());
}

// The edited map as the editor draws it, each changed cell outlined in a
// colour no palette holds; every other pixel is the editor's.
TEST_F(VantoPatchTest, DiffPictureOutlinesTheChangedCellsOnly) {
  ASSERT_EQ(Vanto({"diff", clean_, edited_, "--png", Path("changes.png")}).status, 0);
  const QImage picture(QString::fromStdString(Path("changes.png")));
  const rom::LoadedRom loaded = rom::LoadRom(edited_, rom::MapLayout());
  // Drawn by calling the renderer directly on the edited file, which gives the pixels expected
  // everywhere outside the outlines.
  const rom::PixelCanvas drawn = rom::RenderMap(rom::EntryTable::FromLoaded(loaded.tables), loaded.graphics);
  ASSERT_EQ(picture.size(), QSize(256, 2048));
  // Eight palettes of eight colours, at most 64 different values. The set is checked against the
  // outline's colour at the end.
  std::set<std::uint32_t> paletteColours;
  for (int p = 0; p < 8; ++p)
    for (int k = 0; k < 8; ++k) paletteColours.insert(rom::EntryColour(loaded.graphics.palettes, p, k));
  std::set<QRgb> outline;
  for (int y = 0; y < 2048; ++y) {
    for (int x = 0; x < 256; ++x) {
      // Cells are 8 pixels square, so cell (3,10) covers x 24 to 31 and y 80 to 87, and cell
      // (31,255) is the bottom right corner of the 256 by 2048 picture.
      const bool changedCell = (x / 8 == 3 && y / 8 == 10) || (x / 8 == 31 && y / 8 == 255);
      // The outermost ring of a cell, 28 of its 64 pixels. The 6 by 6 inside of a changed cell
      // must still show the map.
      const bool edge = x % 8 == 0 || x % 8 == 7 || y % 8 == 0 || y % 8 == 7;
      if (changedCell && edge) {
        // The alpha byte is masked off so that the value can be looked up among the palette
        // colours, which are kept without one.
        outline.insert(picture.pixel(x, y) & 0xFFFFFF);
      } else {
        // The canvas pixels need an opaque alpha byte to match what the picture returns. The
        // assertion stops at the first mismatch, since a wrong picture could otherwise report up
        // to 524,288 failures.
        ASSERT_EQ(picture.pixel(x, y), 0xFF000000u | drawn.Pixel(x, y)) << x << ", " << y;
      }
    }
  }
  // One colour for every edge pixel of both cells. This has to be an assertion, because the next
  // line reads the first element and an empty set has none.
  ASSERT_EQ(outline.size(), 1u);
  EXPECT_EQ(paletteColours.count(*outline.begin()), 0u) << "the outline's colour is in a palette";
}

// Patches leave copier headers out: made between any mix of headered and
// headerless files, applied to either kind of base, the result is the
// edited contents behind the base's own header.
TEST_F(VantoPatchTest, PatchesRebuildTheEditedImageWhateverTheHeaders) {
  const rom::Bytes cleanFile = testsupport::ReadFile(clean_);
  const rom::Bytes editedFile = testsupport::ReadFile(edited_);
  // Same contents as the clean file behind a header unlike the others, so the header of a result
  // shows whether it came from the base or from a file the patch was made with.
  rom::Bytes oddHeader = cleanFile;
  std::fill_n(oddHeader.begin(), rom::kHeaderSize, 0xA5);  // a header of its own
  testsupport::WriteFile(Path("clean.sfc"), WithoutHeader(cleanFile));
  testsupport::WriteFile(Path("hack.sfc"), WithoutHeader(editedFile));
  testsupport::WriteFile(Path("marked.smc"), oddHeader);
  const std::vector<std::string> cleans = {clean_, Path("clean.sfc")};
  const std::vector<std::string> editeds = {edited_, Path("hack.sfc")};
  const std::vector<std::string> bases = {Path("marked.smc"), Path("clean.sfc")};
  int made = 0;
  for (const std::string& clean : cleans) {
    for (const std::string& edited : editeds) {
      // Two clean files, two edited ones and two formats make eight patches, each applied to two
      // bases. The loop variable is a string so that the comparison below compares text and not
      // pointers.
      for (const std::string format : {"bps", "ips"}) {
        // The counter gives each patch a new name, p1.bps, p2.ips and so on, so create needs no
        // --overwrite.
        const std::string patchPath = Path("p" + std::to_string(++made) + "." + format);
        const clitest::Outcome create = Vanto({"patch", "create", clean, edited, patchPath});
        ASSERT_EQ(create.status, 0) << create;
        const rom::Bytes patchBytes = testsupport::ReadFile(patchPath);
        if (format == "bps") {
          // The independent applier gets headerless contents whichever files the patch was made
          // from. A patch that counted a header in would have its offsets shifted by 512 and fail
          // here.
          const reference::BpsResult checked = reference::ApplyBps(patchBytes, WithoutHeader(cleanFile));
          EXPECT_EQ(checked.error, "") << patchPath;
          EXPECT_TRUE(checked.target == WithoutHeader(editedFile)) << patchPath;
          EXPECT_THAT(checked.metadata, HasSubstr("<program>vanto</program>"));
          // BPS can copy from anywhere in the source, so tables that moved cost a few bytes each.
          // IPS has no such copy and must spell the data out, so its size is not bounded.
          EXPECT_LT(patchBytes.size(), 1000u) << "moved tables are copied, not spelt out";
        } else {
          const reference::IpsResult checked = reference::ApplyIps(patchBytes, WithoutHeader(cleanFile));
          EXPECT_EQ(checked.error, "") << patchPath;
          EXPECT_TRUE(checked.target == WithoutHeader(editedFile)) << patchPath;
        }
        for (const std::string& base : bases) {
          // Both bases write to the same output name, so the second run needs --overwrite.
          const std::string out = patchPath + ".out";
          const clitest::Outcome apply = Vanto({"patch", "apply", patchPath, base, out, "--overwrite"});
          ASSERT_EQ(apply.status, 0) << apply;
          const rom::Bytes baseFile = testsupport::ReadFile(base);
          // The contents fill whole banks, so what is left over tells whether there is a header:
          // 524,800 bytes leave 512 and 524,288 leave 0.
          const bool headered = baseFile.size() % rom::kBankSize == rom::kHeaderSize;
          rom::Bytes expected(baseFile.begin(), baseFile.begin() + (headered ? rom::kHeaderSize : 0));
          const rom::Bytes contents = WithoutHeader(editedFile);
          expected.insert(expected.end(), contents.begin(), contents.end());
          EXPECT_TRUE(testsupport::ReadFile(out) == expected) << patchPath << " on " << base;
        }
      }
    }
  }
}

TEST_F(VantoPatchTest, ApplyRefusesTheWrongBaseAndDamagedPatchesAndWritesNothing) {
  ASSERT_EQ(Vanto({"patch", "create", clean_, edited_, Path("hack.bps")}).status, 0);
  ASSERT_EQ(Vanto({"patch", "create", clean_, edited_, Path("hack.ips")}).status, 0);
  const rom::Bytes cleanFile = testsupport::ReadFile(clean_);
  const rom::Bytes cleanContents = WithoutHeader(cleanFile);
  testsupport::ImagePlan otherPlan = plan_;
  // A single changed bit always changes a CRC32, so this image cannot pass for the clean one
  // although its size is the same.
  otherPlan.mapLow[0] ^= 1;
  const rom::Bytes other = testsupport::BuildImage(otherPlan);
  testsupport::WriteFile(Path("other.smc"), other);
  testsupport::WriteFile(Path("clean.sfc"), cleanContents);
  // A patch made by a tool that counts the copier header in.
  reference::BpsWriter withHeader(cleanFile.size(), cleanFile.size());
  // One read of the whole source makes a patch that changes nothing. Only the sizes and checksums
  // it records matter here, and they cover the header as well.
  withHeader.SourceRead(cleanFile.size());
  testsupport::WriteFile(Path("counted.bps"),
                         withHeader.Finish(reference::Crc32(cleanFile), reference::Crc32(cleanFile)));
  rom::Bytes damaged = testsupport::ReadFile(Path("hack.bps"));
  // The BPS format ends with a checksum of the patch itself, which must catch one flipped bit in
  // the middle.
  damaged[damaged.size() / 2] ^= 0x10;
  testsupport::WriteFile(Path("damaged.bps"), damaged);
  rom::Bytes cut = testsupport::ReadFile(Path("hack.ips"));
  // IPS carries no checksum, so the damage has to be noticed from the missing end marker or an
  // incomplete record.
  cut.resize(cut.size() / 2);
  testsupport::WriteFile(Path("cut.ips"), cut);

  // The checksum is that of the contents alone, even though both files given to create had
  // headers.
  const std::string madeFor = "the patch was made for an image with CRC32 " + Hex(reference::Crc32(cleanContents));
  // One patch counted.bps gets two answers: a headered base matches it once the header is
  // included, while a headerless one can only be told that it is 512 bytes too short. The image
  // given as a patch fails on the missing signature.
  const struct {
    std::string patch;
    std::string base;
    std::string message;
  } cases[] = {
      {Path("hack.bps"), Path("other.smc"), madeFor + "; this one has " + Hex(reference::Crc32(WithoutHeader(other)))},
      {Path("hack.bps"), edited_, "this image already is the one the patch makes"},
      {Path("counted.bps"), clean_, "It is this image with its 512-byte copier header counted in"},
      {Path("counted.bps"), Path("clean.sfc"), "made for an image 512 bytes longer"},
      {Path("damaged.bps"), clean_, "damaged patch: its own CRC32 says"},
      {Path("cut.ips"), clean_, "the patch is cut short"},
      {clean_, clean_, "the patch file is not a patch"},
      {Path("absent.bps"), clean_, "Cannot open " + Path("absent.bps")},
  };
  for (const auto& c : cases) {
    // No case may create the output, and this is checked after each run, so every case starts with
    // the name free and without --overwrite.
    const clitest::Outcome outcome = Vanto({"patch", "apply", c.patch, c.base, Path("out.smc")});
    EXPECT_EQ(outcome.status, 1) << outcome;
    EXPECT_THAT(outcome.err, HasSubstr(c.message)) << outcome;
    EXPECT_FALSE(std::filesystem::exists(Path("out.smc"))) << c.patch << " on " << c.base;
  }
  // The loop looks for the reasons only; this checks the opening words that name both the patch
  // and the base.
  EXPECT_THAT(Vanto({"patch", "apply", Path("hack.bps"), Path("other.smc"), Path("out.smc")}).err,
              HasSubstr("Cannot apply " + Path("hack.bps") + " to " + Path("other.smc") + ": "));
}

// A file that exists is replaced only with --overwrite, and only a regular
// file or a link (the link itself); an input is never written over.
TEST_F(VantoPatchTest, WritesOnlyWhereAsked) {
  ASSERT_EQ(Vanto({"patch", "create", clean_, edited_, Path("hack.bps")}).status, 0);
  testsupport::WriteFile(Path("kept.smc"), {1, 2, 3});
  ::chmod(Path("kept.smc").c_str(), 0640);
  std::filesystem::create_directory(Path("folder"));
  std::filesystem::create_symlink(Path("kept.smc"), Path("link.smc"));
  // Opening a named pipe for writing waits until something reads from it, so a program that simply
  // opened its output would hang here instead of refusing.
  ASSERT_EQ(::mkfifo(Path("pipe.smc").c_str(), 0600), 0);
  const rom::Bytes cleanFile = testsupport::ReadFile(clean_);
  const rom::Bytes editedFile = testsupport::ReadFile(edited_);
  // Where --overwrite is given the refusal must have another reason than the file's existence: it
  // is an input, a folder or not a regular file. The last case names a folder that does not exist.
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } refusals[] = {
      {{"patch", "apply", Path("hack.bps"), clean_, Path("kept.smc")}, "it exists already (add --overwrite"},
      {{"patch", "apply", Path("hack.bps"), clean_, clean_, "--overwrite"}, "it is the base image"},
      {{"patch", "apply", Path("hack.bps"), clean_, Path("folder"), "--overwrite"}, "is a folder"},
      {{"patch", "apply", Path("hack.bps"), clean_, Path("pipe.smc"), "--overwrite"},
       "is a named pipe, not a regular file"},
      {{"patch", "apply", Path("hack.bps"), clean_, "/dev/null", "--overwrite"},
       "is a character device, not a regular file"},
      {{"patch", "create", clean_, edited_, Path("hack.bps")}, "it exists already"},
      {{"patch", "create", clean_, Path("hack.bps"), Path("hack.bps"), "--overwrite"}, "the image the patch is made"},
      {{"patch", "create", clean_, edited_, Path("absent/hack.ips")}, "Cannot write " + Path("absent/hack.ips")},
  };
  for (const auto& refusal : refusals) {
    const clitest::Outcome outcome = Vanto(refusal.arguments);
    EXPECT_EQ(outcome.status, 1) << outcome;
    EXPECT_THAT(outcome.err, HasSubstr(refusal.message)) << outcome;
  }
  EXPECT_TRUE(testsupport::ReadFile(Path("kept.smc")) == (rom::Bytes{1, 2, 3}));
  EXPECT_TRUE(testsupport::ReadFile(clean_) == cleanFile);
  EXPECT_TRUE(std::filesystem::is_fifo(Path("pipe.smc")));
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
  // The seven are the clean and edited images, the patch, kept.smc, the folder, the link and the
  // pipe. A temporary file left by a refused run would make eight.
  EXPECT_EQ(folder_.ItemCount(), 7u) << "nothing left behind";

  ASSERT_EQ(Vanto({"patch", "apply", Path("hack.bps"), clean_, Path("kept.smc"), "--overwrite"}).status, 0);
  EXPECT_TRUE(testsupport::ReadFile(Path("kept.smc")) == editedFile);
  EXPECT_EQ(romtest::Mode(Path("kept.smc")), 0640u) << "a replaced file keeps its permissions";
  // The link is pointed at a new file because kept.smc now holds the edited image already: writing
  // through the link would leave it the same and go unnoticed.
  testsupport::WriteFile(Path("target.smc"), {9});
  std::filesystem::remove(Path("link.smc"));
  std::filesystem::create_symlink(Path("target.smc"), Path("link.smc"));
  ASSERT_EQ(Vanto({"patch", "apply", Path("hack.bps"), clean_, Path("link.smc"), "--overwrite"}).status, 0);
  // Reading the name would give the edited image through a link as well. This check and the one on
  // the old target together show that the link itself was replaced.
  EXPECT_FALSE(std::filesystem::is_symlink(Path("link.smc")));
  EXPECT_TRUE(testsupport::ReadFile(Path("link.smc")) == editedFile);
  EXPECT_TRUE(testsupport::ReadFile(Path("target.smc")) == rom::Bytes{9}) << "what the link pointed to stays";
}

TEST_F(VantoPatchTest, UsageErrorsExitWithTwo) {
  // Missing arguments, an option without its value, an unknown subcommand, a patch name ending in
  // neither .bps nor .ips, and an unknown option. In the last case p.bps does not exist, so status
  // 2 instead of 1 shows that the arguments are judged before any file is opened.
  const std::vector<std::vector<std::string>> cases = {
      {"diff", clean_},
      {"diff", clean_, edited_, "--png"},
      {"patch"},
      {"patch", "merge", clean_, edited_, Path("p.bps")},
      {"patch", "create", clean_, edited_},
      {"patch", "create", clean_, edited_, Path("p.txt")},
      {"patch", "apply", Path("p.bps"), clean_, Path("o.smc"), "--force"},
  };
  for (const auto& arguments : cases) {
    const clitest::Outcome outcome = Vanto(arguments);
    EXPECT_EQ(outcome.status, 2) << ::testing::PrintToString(arguments) << "\n" << outcome;
    EXPECT_THAT(outcome.err, HasSubstr("Try 'vanto --help'"));
  }
  EXPECT_FALSE(std::filesystem::exists(Path("p.txt")));
  const clitest::Outcome help = Vanto({"patch", "--help"});
  EXPECT_THAT(help.out, HasSubstr("patch create CLEAN IMAGE PATCH.bps|PATCH.ips [--overwrite]"));
  EXPECT_THAT(help.out, HasSubstr("patch apply PATCH BASE OUT [--overwrite]"));
  EXPECT_THAT(help.out, HasSubstr("diff CLEAN IMAGE [--json] [--png OUT.png]"));
}

}  // namespace
