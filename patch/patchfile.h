// Patches between files: the format by the patch's name (making) or its
// first bytes (applying), the copier header left out of every patch and
// kept by every result, the checks that keep a patch from the wrong image,
// and the files written whole, never over an input.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "rom/address.h"
#include "rom/bytes.h"
#include "rom/freespace.h"

namespace patch {

enum class PatchFormat { Bps, Ips };

// .bps or .ips at the end of the name, in any case; nothing for another.
std::optional<PatchFormat> FormatOfName(const std::string& path);
const char* FormatName(PatchFormat format);  // "BPS", "IPS"

// The most a patch takes or makes: the largest image without its header.
constexpr std::int64_t kLargestContents = rom::kLargestImage - rom::kHeaderSize;

// A file as patches see it. One 512 bytes longer than a whole number of
// 32 KiB banks begins with a copier header, which patches for this console
// leave out; any other file is contents alone, whatever it holds.
struct PatchableFile {
  rom::Bytes header;  // empty, or the file's first 512 bytes
  rom::Bytes contents;
};
PatchableFile SplitCopierHeader(rom::Bytes file);
// Refuses ("Cannot open <path>: <why>") what rom::ReadFileBytes refuses,
// and a file larger than the largest image.
PatchableFile ReadPatchable(const std::string& path);

// The patch that turns `clean` into `image` (contents alone), its
// metadata naming `program` and this version. Throws rom::RomError when
// IPS cannot hold it.
rom::Bytes MakePatch(PatchFormat format, rom::ByteView clean, rom::ByteView image, const std::string& program);

struct MadePatch {
  PatchFormat format = PatchFormat::Bps;
  std::size_t size = 0;  // of the patch
  std::uint32_t cleanCrc = 0;
  std::uint32_t imageCrc = 0;
};

// Writes the patch from the file `clean` to the file `image` as
// `patchPath`, its format by that name, replacing a file there only when
// `replace` is set and never `clean` or `image` themselves. Refusals
// write nothing.
MadePatch MakePatchFile(const std::string& clean, const std::string& image, const std::string& patchPath, bool replace,
                        const std::string& program);

// The base's contents with the patch applied. Throws rom::RomError for a
// file that is not a patch, a damaged one, a BPS patch made for another
// image (with both CRC-32s, and a hint where a copier header makes the
// difference) or for the image it makes, and an IPS patch cut short or
// reaching past the largest image.
rom::Bytes ApplyPatch(rom::ByteView patch, const PatchableFile& base);

struct AppliedPatch {
  PatchFormat format = PatchFormat::Bps;
  std::uint32_t resultCrc = 0;  // of the contents
  std::size_t size = 0;         // of the file written, header included
  bool hasHeader = false;
};

// Writes `basePath` with the patch applied as `outPath`, with the base's
// copier header if it has one; replaces a file there only when `replace`
// is set, and never the base itself. Every refusal ("Cannot apply <patch>
// to <base>: <why>", or "Cannot write <out>: <why>") writes nothing.
AppliedPatch ApplyPatchFile(const std::string& patchPath, const std::string& basePath, const std::string& outPath,
                            bool replace);

}  // namespace patch
