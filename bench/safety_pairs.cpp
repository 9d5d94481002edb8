// Keeping the user's work: writing the map editor's recovery file against
// a plain write and sync of the same bytes, and what backing up a 3 MiB
// image before a save costs it (the old file kept, or where it cannot be,
// copied) against cp of the image.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>

#include "bench/datalayer_pairs.h"
#include "bench/filebaselines.h"
#include "bench/fixtures.h"
#include "rom/backups.h"
#include "rom/imagefile.h"
#include "rom/newbackup.h"
#include "rom/recovery.h"
#include "rom/recoveryslot.h"

namespace bench {

namespace {

// The recovery file of a map with every cell edited: the whole table as
// loaded and as edited.
rom::Recovery WholeMapRecovery(const std::string& image) {
  const testsupport::ImagePlan plan = DemoPlanOfSize(rom::kSize3M);
  rom::Recovery recovery{"mapworks", image, 1714601197123, {plan.mapLow, plan.mapHigh}, {plan.mapLow, plan.mapHigh}};
  for (std::uint8_t& byte : recovery.edited[0]) byte = static_cast<std::uint8_t>(byte + 1);
  return recovery;
}

// Opened, truncated, written whole and synced, in place.
void WriteAndSync(const std::string& path, rom::ByteView bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot open " + path);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t count = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (count <= 0) throw std::runtime_error("cannot write " + path);
    done += static_cast<std::size_t>(count);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) throw std::runtime_error("cannot sync " + path);
}

Pair RecoveryWritePair(const WorkFolder& folder) {
  const std::string image = folder.File("recovered.smc");
  const auto recovery = std::make_shared<const rom::Recovery>(WholeMapRecovery(image));
  const auto slot =
      std::make_shared<rom::RecoverySlot>(rom::RecoverySlot::TakeFree(folder.File("recovery"), "mapworks", image));
  const auto bytes = std::make_shared<const rom::Bytes>(rom::EncodeRecovery(*recovery));
  const std::string plain = folder.File("plain.recovery");
  return Pair{"recovery_write_map",
              [slot, recovery](benchmark::State& state) {
                for (auto _ : state) slot->Write(*recovery);
              },
              [plain, bytes](benchmark::State& state) {
                for (auto _ : state) WriteAndSync(plain, *bytes);
              }};
}

// What a backup costs the save that makes it: its own steps around a real
// save's replacement of the image, timed alone. Opening, locking and
// reading the image, writing, reading back and syncing the new file, and
// the rename and folder sync that put it in place are the save's, paid
// with or without a backup, and left out. Timed: the backup's start just
// before the rename (holding the folder, the link to the old file and its
// check, or the copy written, read back and synced) and its finish after
// it (making it private, naming it, removing the oldest beyond ten).
Pair BackupPair(const WorkFolder& folder, const std::string& name, const rom::ImageLinker& link) {
  const std::string image = folder.File(name + ".smc");
  const std::string copy = folder.File(name + "-cp.smc");
  testsupport::WriteFile(image, DemoImage(rom::kSize3M));
  rom::BackupPlan plan;
  plan.folder = folder.File(name + "-backups");
  plan.keep = rom::kDefaultBackupsKept;
  plan.link = link;
  auto madeAt = std::make_shared<std::int64_t>(rom::MillisecondsNow());
  return Pair{name,
              [image, plan, madeAt](benchmark::State& state) {
                for (auto _ : state) {
                  state.PauseTiming();
                  const rom::ImageFileForSaving file(image);
                  std::optional<rom::NewBackup> backup;
                  file.Replace([&] {
                    state.ResumeTiming();
                    backup.emplace(plan, file, ++*madeAt);
                    state.PauseTiming();
                  });
                  state.ResumeTiming();
                  backup->Finish(plan.keep);
                }
              },
              [image, copy](benchmark::State& state) {
                for (auto _ : state) {
                  if (!RunProgram({"cp", image, copy})) throw std::runtime_error("cp failed");
                }
              }};
}

// The link refused, as on another file system: the backup is a copy.
int RefuseLink(int, const std::string&, int, const std::string&) { return EXDEV; }

}  // namespace

std::vector<Pair> SafetyPairs(const WorkFolder& folder) {
  return {RecoveryWritePair(folder), BackupPair(folder, "backup_copy_3mib", {}),
          BackupPair(folder, "backup_fallback_copy_3mib", RefuseLink)};
}

}  // namespace bench
