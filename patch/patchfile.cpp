/*
 * Makes and applies patches between files on disk, choosing between the BPS and IPS code. Both
 * directions read their images, split off a copier header, work on the contents in memory and
 * write the output as the last step, so a refusal before that leaves no output behind. A BPS patch
 * must match the base's size and CRC-32 before it is applied; an IPS patch carries neither, so it
 * is applied to whatever base it is given.
 */
#include "patch/patchfile.h"

#include <algorithm>
#include <cctype>

#include "patch/bps.h"
#include "patch/crc32.h"
#include "patch/ips.h"
#include "rom/imagefile.h"
#include "rom/outputfile.h"
#include "rom/wording.h"
#include "vanto/version.h"

namespace patch {

namespace {

// An IPS patch of the largest image holds every byte of it and a header
// for each record; twice that leaves room for any patch an image needs.
constexpr std::int64_t kLargestPatch = 2 * rom::kLargestImage;

// Compares from the back and lowers only the letters of `text`, so `end` must be given in lower
// case: "GAME.IPS" ends with ".ips". The cast is needed because std::tolower is undefined for
// negative char values.
bool EndsWith(const std::string& text, const std::string& end) {
  if (text.size() < end.size()) return false;
  return std::equal(end.rbegin(), end.rend(), text.rbegin(),
                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

std::string Metadata(const std::string& program) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<patch><program>" + program + "</program><version>" +
         vanto::kVersion + "</version></patch>\n";
}

std::string Count(std::uint64_t bytes) { return rom::ByteCount(static_cast<std::int64_t>(bytes)); }

// Why the base is not the image the patch was made for, in both CRC-32s,
// with the sizes where they differ too and a hint where a copier header
// would make the difference.
std::string WrongBase(const BpsFacts& facts, const PatchableFile& base, std::uint32_t baseCrc) {
  std::string reason = "the patch was made for an image with CRC32 " + Crc32Text(facts.sourceCrc) + "; this one has " +
                       Crc32Text(baseCrc);
  if (facts.sourceSize != base.contents.size()) {
    reason += " (and " + Count(base.contents.size()) + ", not " + Count(facts.sourceSize) + ")";
  }
  // With 32768 bytes of contents, a patch made for 33280 bytes points to a counted-in header.
  const std::uint64_t withHeader = base.contents.size() + rom::kHeaderSize;
  if (!base.header.empty() && facts.sourceSize == withHeader) {
    rom::Bytes whole = base.header;
    whole.insert(whole.end(), base.contents.begin(), base.contents.end());
    // The size alone could be chance. The base's own header is at hand here, so the CRC-32 of
    // header and contents together settles it, and without a match no hint is given.
    if (Crc32(whole) == facts.sourceCrc) {
      reason +=
          ". It is this image with its 512-byte copier header counted in: the patch was made by a tool that "
          "does not leave the header out, and only such a tool applies it";
    }
  } else if (base.header.empty() && facts.sourceSize == withHeader) {
    // This base has no header to put in front and compute a CRC-32 from, so the hint says only
    // "most likely".
    reason +=
        ". The patch was made for an image 512 bytes longer: most likely this one with a copier header, counted "
        "in by a tool that does not leave it out";
  }
  return reason;
}

// Tries the base as the patch's source first, then as its target, which tells a patch applied
// twice from one made for another image. A patch whose source and target are the same therefore
// still applies.
rom::Bytes ApplyBpsTo(rom::ByteView patch, const PatchableFile& base) {
  const BpsFacts facts = ReadBpsFacts(patch, kLargestContents);
  const std::uint32_t baseCrc = Crc32(base.contents);
  if (facts.sourceSize == base.contents.size() && facts.sourceCrc == baseCrc) {
    return ApplyBps(patch, facts, base.contents);
  }
  if (facts.targetSize == base.contents.size() && facts.targetCrc == baseCrc) {
    throw rom::RomError("this image already is the one the patch makes (CRC32 " + Crc32Text(baseCrc) +
                        "): the patch has been applied to it");
  }
  throw rom::RomError(WrongBase(facts, base, baseCrc));
}

// Callers run this before they read any file; `what` names the input's role in the message.
void RefuseWritingOver(const std::string& out, const std::string& input, const std::string& what) {
  if (rom::NamesTheFile(out, input)) {
    throw rom::RomError("Cannot write " + out + ": it is " + what + ", which is never written");
  }
}

// Undoes SplitCopierHeader; with an empty header the result is the contents alone.
rom::Bytes Joined(const PatchableFile& file) {
  rom::Bytes bytes = file.header;
  bytes.insert(bytes.end(), file.contents.begin(), file.contents.end());
  return bytes;
}

}  // namespace

std::optional<PatchFormat> FormatOfName(const std::string& path) {
  if (EndsWith(path, ".bps")) return PatchFormat::Bps;
  if (EndsWith(path, ".ips")) return PatchFormat::Ips;
  return std::nullopt;
}

const char* FormatName(PatchFormat format) { return format == PatchFormat::Bps ? "BPS" : "IPS"; }

PatchableFile SplitCopierHeader(rom::Bytes file) {
  PatchableFile split;
  // A file of 33280 bytes leaves 512 over a 32768-byte bank and is split; one of 32768 leaves 0
  // and stays whole. A file of just 512 bytes becomes a header with empty contents.
  if (file.size() % rom::kBankSize == static_cast<std::size_t>(rom::kHeaderSize)) {
    split.header.assign(file.begin(), file.begin() + rom::kHeaderSize);
    file.erase(file.begin(), file.begin() + rom::kHeaderSize);
  }
  split.contents = std::move(file);
  return split;
}

PatchableFile ReadPatchable(const std::string& path) {
  return SplitCopierHeader(rom::ReadFileBytes(path, rom::kLargestImage, "the largest image the game can address"));
}

rom::Bytes MakePatch(PatchFormat format, rom::ByteView clean, rom::ByteView image, const std::string& program) {
  // Only BPS gets the metadata; for IPS `program` goes unused.
  return format == PatchFormat::Bps ? CreateBps(clean, image, Metadata(program)) : CreateIps(clean, image);
}

MadePatch MakePatchFile(const std::string& clean, const std::string& image, const std::string& patchPath, bool replace,
                        const std::string& program) {
  // The name and both inputs are checked before the images are read, so a bad output path is
  // refused at once.
  const std::optional<PatchFormat> format = FormatOfName(patchPath);
  if (!format) throw rom::RomError("Cannot write " + patchPath + ": a patch's name ends in .bps or .ips");
  RefuseWritingOver(patchPath, clean, "the clean image");
  RefuseWritingOver(patchPath, image, "the image the patch is made from");
  const PatchableFile from = ReadPatchable(clean);
  const PatchableFile to = ReadPatchable(image);
  const rom::Refusal refusal("Cannot make", patchPath);
  const rom::Bytes bytes = rom::RefusingEveryFailure(refusal, "make the patch", [&] {
    try {
      return MakePatch(*format, from.contents, to.contents, program);
    } catch (const rom::RomError& error) {
      // Hands the reason to `refusal`, so the message names the patch path as well as the cause.
      refusal.RefuseBecause(error.what());
    }
  });
  rom::WriteOutputFile(patchPath, bytes, replace);
  // Both CRC-32s leave copier headers out, as the patch itself does.
  return {*format, bytes.size(), Crc32(from.contents), Crc32(to.contents)};
}

// The first bytes decide, whatever the patch file is called.
rom::Bytes ApplyPatch(rom::ByteView patch, const PatchableFile& base) {
  if (IsBps(patch)) return ApplyBpsTo(patch, base);
  if (IsIps(patch)) return ApplyIps(patch, base.contents, kLargestContents);
  throw rom::RomError("the patch file is not a patch: a BPS patch starts with BPS1, an IPS patch with PATCH");
}

AppliedPatch ApplyPatchFile(const std::string& patchPath, const std::string& basePath, const std::string& outPath,
                            bool replace) {
  RefuseWritingOver(outPath, basePath, "the base image");
  const rom::Bytes patch = rom::ReadFileBytes(patchPath, kLargestPatch, "the largest patch of an image");
  PatchableFile result = ReadPatchable(basePath);
  const rom::Refusal refusal("Cannot apply " + patchPath + " to", basePath);
  // `result` is still the base while ApplyPatch reads it; its contents are replaced only once the
  // patched bytes are returned. The header is left alone, which is how it reaches the output.
  result.contents = rom::RefusingEveryFailure(refusal, "apply the patch", [&] {
    try {
      return ApplyPatch(patch, result);
    } catch (const rom::RomError& error) {
      refusal.RefuseBecause(error.what());
    }
  });
  const rom::Bytes bytes = Joined(result);
  rom::WriteOutputFile(outPath, bytes, replace);
  // ApplyPatch has thrown for anything that is neither format, so not BPS means IPS here.
  return {IsBps(patch) ? PatchFormat::Bps : PatchFormat::Ips, Crc32(result.contents), bytes.size(),
          !result.header.empty()};
}

}  // namespace patch
