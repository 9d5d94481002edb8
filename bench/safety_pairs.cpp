// Keeping the user's work: writing the map editor's recovery file against
// a plain write and sync of the same bytes, and backing up a 3 MiB image
// against cp of it.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "bench/datalayer_pairs.h"
#include "bench/filebaselines.h"
#include "bench/fixtures.h"
#include "rom/backups.h"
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

// A save's backup is made from the image it read already: the bytes are in
// memory, and the newest ten stay.
Pair BackupPair(const WorkFolder& folder) {
  const std::string image = folder.File("backed-up.smc");
  const std::string copy = folder.File("cp-copy.smc");
  const std::string backups = folder.File("backups");
  const auto bytes = std::make_shared<const rom::Bytes>(DemoImage(rom::kSize3M));
  testsupport::WriteFile(image, *bytes);
  auto madeAt = std::make_shared<std::int64_t>(rom::MillisecondsNow());
  return Pair{"backup_copy_3mib",
              [backups, image, bytes, madeAt](benchmark::State& state) {
                for (auto _ : state) rom::MakeBackup(backups, image, *bytes, rom::kDefaultBackupsKept, ++*madeAt);
              },
              [image, copy](benchmark::State& state) {
                for (auto _ : state) {
                  if (!RunProgram({"cp", image, copy})) throw std::runtime_error("cp failed");
                }
              }};
}

}  // namespace

std::vector<Pair> SafetyPairs(const WorkFolder& folder) { return {RecoveryWritePair(folder), BackupPair(folder)}; }

}  // namespace bench
