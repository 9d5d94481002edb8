// A load reads only the parts of the file that decoding looks at, in
// windows grown until each stream ends inside them. Whatever the streams'
// lengths and places, it must give exactly what decoding the whole file
// gives: the same graphics, palettes and tables, or the same refusal.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>

#include "rom/address.h"
#include "rom/gfxdecompress.h"
#include "rom/imagefile.h"
#include "rom/layout.h"
#include "rom/load.h"
#include "rom/pointerfields.h"
#include "romtest.h"
#include "testsupport/imagebuilder.h"

namespace rom {
namespace {

using ::testing::HasSubstr;

// The graphics file 28's stream at `at`, behind `padding` commands that
// write nothing, so that the stream is as long as wanted.
void LengthenGraphicsFile(Bytes& image, std::int64_t at, std::size_t padding) {
  const std::int64_t old = GraphicsFileOffset(image, 28);
  const std::size_t oldLength = GraphicsStreamLength(image, old);
  std::fill_n(image.begin() + at, padding, 0xA0);  // command 5, one byte, no operands
  std::copy_n(image.begin() + old, oldLength, image.begin() + at + static_cast<std::int64_t>(padding));
  WriteGraphicsFileOffset(image, 28, at);
}

// Planes of random bytes never 0xFF: their streams are longer than the
// planes, past a first window.
testsupport::ImagePlan IncompressiblePlan() {
  testsupport::ImagePlan plan = testsupport::SamplePlan(kSize3M);
  std::mt19937 random(7);
  for (Bytes* plane : {&plan.mapLow, &plan.mapHigh, &plan.blockHigh}) {
    for (std::uint8_t& byte : *plane) byte = static_cast<std::uint8_t>(random() % 255);
  }
  return plan;
}

// A stream there has its first window end where a page ends, so that a
// byte past the window is on a page of its own.
constexpr std::int64_t kPageAligned = BankStart(40) - kHeaderSize;

std::size_t GraphicsFile28Length(const Bytes& image) {
  return GraphicsStreamLength(image, GraphicsFileOffset(image, 28));
}

struct Case {
  const char* name;
  std::function<Bytes()> fileBytes;
};

Bytes WithoutHeader(Bytes image) {
  image.erase(image.begin(), image.begin() + kHeaderSize);
  return image;
}

Bytes SampleWith(const std::function<void(Bytes&)>& change) {
  Bytes image = testsupport::BuildImage(testsupport::SamplePlan(kSize3M));
  change(image);
  return image;
}

const Case kCases[] = {
    {"sample", [] { return testsupport::BuildImage(testsupport::SamplePlan(kSize3M)); }},
    {"sample_without_header", [] { return WithoutHeader(testsupport::SampleImage()); }},
    {"streams_longer_than_a_window", [] { return testsupport::BuildImage(IncompressiblePlan()); }},
    // The first window holds exactly the stream, or all of it but its end
    // marker, or all of it and one byte more.
    {"graphics_stream_ends_at_the_window",
     [] {
       return SampleWith(
           [](Bytes& image) { LengthenGraphicsFile(image, kPageAligned, 8192 - GraphicsFile28Length(image)); });
     }},
    {"graphics_stream_ends_after_the_window",
     [] {
       return SampleWith(
           [](Bytes& image) { LengthenGraphicsFile(image, kPageAligned, 8193 - GraphicsFile28Length(image)); });
     }},
    {"graphics_stream_ends_before_the_window",
     [] {
       return SampleWith(
           [](Bytes& image) { LengthenGraphicsFile(image, kPageAligned, 8191 - GraphicsFile28Length(image)); });
     }},
    {"graphics_stream_of_megabytes",
     [] { return SampleWith([](Bytes& image) { LengthenGraphicsFile(image, BankStart(40), 20 * kBankSize); }); }},
    // A stream that runs into the end of the image, unended.
    {"graphics_stream_runs_off_the_end",
     [] {
       return SampleWith([](Bytes& image) {
         const auto at = static_cast<std::int64_t>(image.size()) - 20000;
         std::fill(image.begin() + at, image.end(), 0xA0);
         WriteGraphicsFileOffset(image, 8, at);
       });
     }},
    {"map_stream_runs_off_the_end",
     [] {
       return SampleWith([](Bytes& image) {
         const auto at = static_cast<std::int64_t>(image.size()) - 3000;
         std::fill(image.begin() + at, image.end(), 0x05);
         WritePointer(image, MapHighPointer, at);
       });
     }},
    {"map_pointer_past_the_end",
     [] {
       return SampleWith(
           [](Bytes& image) { WritePointer(image, MapLowPointer, static_cast<std::int64_t>(image.size()) + 100); });
     }},
};

std::string LoadResult(const std::function<LoadedRom()>& load) {
  try {
    const LoadedRom loaded = load();
    std::ostringstream text;
    for (const TilePixels& tile : loaded.graphics.sheet.tiles)
      text.write(reinterpret_cast<const char*>(tile.data()), 64);
    for (const Bgr& colour : loaded.graphics.palettes) {
      text << int{colour.red} << ' ' << int{colour.green} << ' ' << int{colour.blue} << ',';
    }
    for (const LoadedTable& table : loaded.tables) {
      text << '|' << table.offset << ':' << table.consumedBytes << ':';
      text.write(reinterpret_cast<const char*>(table.entries.data()),
                 static_cast<std::streamsize>(table.entries.size()));
    }
    return text.str();
  } catch (const RomError& error) {
    return std::string("refused: ") + error.what();
  }
}

// The image with every page a load did not read replaced by `junk`.
Bytes WithUnreadPagesJunk(const Bytes& image, const ImageFileForLoading& file, std::uint8_t junk) {
  Bytes copy = image;
  for (std::size_t page = 0; page < copy.size(); page += ImageFileForLoading::kPageSize) {
    if (file.HasRead(page)) continue;
    const std::size_t end = std::min(copy.size(), page + ImageFileForLoading::kPageSize);
    std::fill(copy.begin() + static_cast<std::ptrdiff_t>(page), copy.begin() + static_cast<std::ptrdiff_t>(end), junk);
  }
  return copy;
}

// Bytes this process has read through read and pread so far.
long long BytesReadSoFar() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  return -1;
}

// Writes each case to a file and checks it with each editor's layout.
void ForEachCaseOnDisk(const std::function<void(const std::string& path, const ProgramLayout& layout)>& check) {
  const testsupport::ScratchFolder folder;
  const std::string path = folder.Path("image.smc");
  for (const Case& example : kCases) {
    SCOPED_TRACE(example.name);
    testsupport::WriteFile(path, example.fileBytes());
    for (const ProgramLayout* layout : AllLayouts()) check(path, *layout);
  }
}

TEST(LoadInParts, GivesWhatDecodingTheWholeFileGives) {
  ForEachCaseOnDisk([](const std::string& path, const ProgramLayout& layout) {
    const std::string whole = LoadResult([&] { return DecodeRom(ReadImageFile(path), layout); });
    const std::string inParts = LoadResult([&] { return LoadRom(path, layout); });
    if (whole.rfind("refused: ", 0) == 0) {
      EXPECT_THAT(inParts, HasSubstr(whole.substr(9)));
    } else {
      EXPECT_EQ(inParts, whole);
    }
  });
}

// Whatever the pages a load did not read hold, decoding gives the same:
// it never looks at them.
TEST(LoadInParts, DecodingNeverLooksWhereTheLoadDidNotRead) {
  ForEachCaseOnDisk([](const std::string& path, const ProgramLayout& layout) {
    const Bytes image = ReadImageFile(path);
    ImageFileForLoading file(path);
    ASSERT_TRUE(ReadWhatDecodingReads(file, layout));
    const std::string whole = LoadResult([&] { return DecodeRom(image, layout); });
    // Graphics commands that write nothing, an end marker, zeros.
    for (const std::uint8_t junk : std::array<std::uint8_t, 3>{0xA0, 0xFF, 0x00}) {
      EXPECT_EQ(LoadResult([&] { return DecodeRom(WithUnreadPagesJunk(image, file, junk), layout); }), whole)
          << "junk " << int{junk};
    }
  });
}

TEST(LoadInParts, ReadsAFewPagesOfALargeImage) {
  const testsupport::ScratchFolder folder;
  const std::string path = folder.Path("image.smc");
  testsupport::WriteFile(path, testsupport::BuildImage(testsupport::SamplePlan(kSize3M)));
  const long long before = BytesReadSoFar();
  if (before < 0) GTEST_SKIP() << "/proc/self/io is not readable here";
  LoadRom(path, MapLayout());
  EXPECT_LT(BytesReadSoFar() - before, 128 * 1024);
}

}  // namespace
}  // namespace rom
