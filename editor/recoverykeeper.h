// Keeps an editor's recovery file while it has unsaved edits: each is
// written on a thread of its own, so that waiting for the disk never holds
// up the window, and the newest edits replace any not written yet. The
// keeper takes a free slot of the recovery folder when it first writes (or
// adopts one left behind, whose edits the window recovered), and gives it up
// when told to remove the file; when the keeper ends without that, the file
// stays, as after a crash, for a later run to offer.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>

#include "rom/recovery.h"
#include "rom/recoveryslot.h"

namespace editor {

class RecoveryKeeper {
 public:
  // `failed` is told, on the keeper's thread, why a write failed.
  explicit RecoveryKeeper(std::function<void(const std::string& why)> failed = {});
  // Finishes what it was asked, then ends, leaving the file.
  ~RecoveryKeeper();
  RecoveryKeeper(const RecoveryKeeper&) = delete;
  RecoveryKeeper& operator=(const RecoveryKeeper&) = delete;

  // Writes `recovery` into the keeper's slot, in the recovery folder.
  void keep(rom::Recovery recovery);
  // Takes over a slot left behind for `image`: the next write for that
  // image goes there.
  void adopt(rom::RecoverySlot slot, const std::string& image);
  // Removes the file, if any, and gives the slot up.
  void remove();
  // Returns once everything asked so far is done.
  void finish();
  // The file kept now, or empty.
  std::string path();

 private:
  struct Adopt {
    rom::RecoverySlot slot;
    std::string image;
  };
  struct Remove {};
  using Task = std::variant<rom::Recovery, Adopt, Remove>;

  void run();
  void push(Task task);
  void perform(Task& task);
  void write(const rom::Recovery& recovery);

  std::function<void(const std::string&)> failed_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Task> tasks_;
  bool busy_ = false;
  bool ending_ = false;
  // Only the keeper's thread touches these while it runs.
  std::optional<rom::RecoverySlot> slot_;
  std::string slotImage_;  // the image the slot is for
  std::string path_;       // under mutex_
  std::thread thread_;
};

}  // namespace editor
