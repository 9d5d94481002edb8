// Patches of the benchmark pair, a 3 MiB image before and after a save of a
// few dozen edited cells: applying its BPS patch against copying the file,
// and the patch's size against what xdelta3 -9 makes of the same pair.
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "bench/datalayer_pairs.h"
#include "bench/filebaselines.h"
#include "bench/fixtures.h"
#include "patch/patchfile.h"
#include "rom/layout.h"
#include "rom/save.h"

namespace bench {

namespace {

constexpr int kEditedCells = 36;

struct SavedPair {
  std::string clean;
  std::string edited;
  std::string patch;  // the BPS patch from one to the other
};

// Edits cells spread over the map (each tile number one on) and saves them
// into a copy of the clean image, as the map editor would.
SavedPair MakeSavedPair(const WorkFolder& folder) {
  SavedPair pair{folder.File("patch-clean.smc"), folder.File("patch-edited.smc"), folder.File("patch.bps")};
  testsupport::WriteFile(pair.clean, DemoImage(rom::kSize3M));
  testsupport::WriteFile(pair.edited, DemoImage(rom::kSize3M));
  testsupport::ImagePlan plan = DemoPlanOfSize(rom::kSize3M);
  for (int k = 0; k < kEditedCells; ++k) {
    const std::size_t cell = (static_cast<std::size_t>(k) * 229 + 17) % rom::kMapEntries;
    plan.mapLow[cell] = static_cast<std::uint8_t>(plan.mapLow[cell] + 1);
  }
  if (rom::SaveTables(pair.edited, rom::MapLayout(), {plan.mapLow, plan.mapHigh})) {
    throw std::runtime_error("a save asked first, saving " + pair.edited);
  }
  patch::MakePatchFile(pair.clean, pair.edited, pair.patch, true, "vanto_bench");
  return pair;
}

}  // namespace

std::vector<Pair> PatchPairs(const WorkFolder& folder) {
  const SavedPair pair = MakeSavedPair(folder);
  const std::string out = folder.File("patch-out.smc");
  const std::string copy = folder.File("patch-copy.smc");
  const std::string folderPath = copy.substr(0, copy.rfind('/'));
  return {Pair{"patch_apply_3mib",
               [pair, out](benchmark::State& state) {
                 for (auto _ : state) patch::ApplyPatchFile(pair.patch, pair.clean, out, true);
               },
               [pair, folderPath, copy](benchmark::State& state) {
                 for (auto _ : state) CopyDurably(folderPath, pair.clean, copy);
               }}};
}

// xdelta3 compares the same bytes the BPS patch describes: the contents
// without the copier header.
bool PrintPatchSizeRatio(const WorkFolder& folder) {
  const SavedPair pair = MakeSavedPair(folder);
  const patch::PatchableFile clean = patch::ReadPatchable(pair.clean);
  const patch::PatchableFile edited = patch::ReadPatchable(pair.edited);
  const std::string cleanContents = folder.File("patch-clean.sfc");
  const std::string editedContents = folder.File("patch-edited.sfc");
  const std::string delta = folder.File("patch.vcdiff");
  testsupport::WriteFile(cleanContents, clean.contents);
  testsupport::WriteFile(editedContents, edited.contents);
  if (!RunProgram({"xdelta3", "-9", "-e", "-f", "-s", cleanContents, editedContents, delta})) {
    std::printf("SKIPPED patch_bps_size: xdelta3 -9 did not run (Debian's xdelta3 makes the baseline)\n");
    return false;
  }
  const auto bps = std::filesystem::file_size(pair.patch);
  const auto xdelta = std::filesystem::file_size(delta);
  std::printf("patch_bps_size: BPS %ju bytes, xdelta3 -9 %ju bytes, for %d cells saved into a 3 MiB image\n",
              static_cast<std::uintmax_t>(bps), static_cast<std::uintmax_t>(xdelta), kEditedCells);
  std::printf("RATIO patch_bps_size %.3f\n", static_cast<double>(bps) / static_cast<double>(xdelta));
  return true;
}

}  // namespace bench
