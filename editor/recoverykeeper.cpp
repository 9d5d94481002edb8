/*
 * Keeps recovery files up to date on a thread of its own, so that callers do not wait for the
 * disk. Public calls queue tasks under mutex_, and run performs them one at a time in the order
 * asked. changed_ carries news both ways: new tasks to the thread, finished ones to finish.
 */
#include "editor/recoverykeeper.h"

#include <utility>

#include "rom/bytes.h"
#include "rom/userfolders.h"

namespace editor {

RecoveryKeeper::RecoveryKeeper(std::function<void(const std::string& why)> failed)
    : failed_(std::move(failed)), thread_([this] { run(); }) {}

RecoveryKeeper::~RecoveryKeeper() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

// Edits not written yet are replaced by newer ones.
void RecoveryKeeper::keep(rom::Recovery recovery) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Only the last task may be replaced, which keeps the order: with a recovery and then a Remove
    // waiting, new edits go after the Remove.
    if (!tasks_.empty() && std::holds_alternative<rom::Recovery>(tasks_.back())) {
      tasks_.back() = std::move(recovery);
      return;
    }
  }
  push(std::move(recovery));
}

void RecoveryKeeper::adopt(rom::RecoverySlot slot, const std::string& image) { push(Adopt{std::move(slot), image}); }

void RecoveryKeeper::remove() { push(Remove{}); }

void RecoveryKeeper::finish() {
  std::unique_lock<std::mutex> lock(mutex_);
  // run takes a task off the queue before performing it, so an empty queue alone does not mean the
  // work is done.
  changed_.wait(lock, [this] { return tasks_.empty() && !busy_; });
}

std::string RecoveryKeeper::path() {
  const std::lock_guard<std::mutex> lock(mutex_);
  return path_;
}

void RecoveryKeeper::push(Task task) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  changed_.notify_all();
}

// Every task asked for is done before the thread ends.
void RecoveryKeeper::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !tasks_.empty() || ending_; });
    if (tasks_.empty()) return;
    Task task = std::move(tasks_.front());
    tasks_.pop_front();
    busy_ = true;
    // The lock is not held during file work, so keep and path can go on meanwhile; slot_ and
    // slotImage_ are used by this thread alone.
    lock.unlock();
    perform(task);
    lock.lock();
    busy_ = false;
    // A copy made under the lock, so that path never touches slot_.
    path_ = slot_ ? slot_->Path() : std::string();
    changed_.notify_all();
  }
}

void RecoveryKeeper::perform(Task& task) {
  if (auto* recovery = std::get_if<rom::Recovery>(&task)) {
    write(*recovery);
  } else if (auto* adopted = std::get_if<Adopt>(&task)) {
    // The file written so far goes before the adopted slot takes its place; later edits for the
    // same image are then written to that slot.
    if (slot_) slot_->Remove();
    slot_ = std::move(adopted->slot);
    slotImage_ = adopted->image;
  } else if (slot_) {
    slot_->Remove();
    slot_.reset();
  }
}

void RecoveryKeeper::write(const rom::Recovery& recovery) {
  try {
    // A slot's file names the image it is for.
    if (slot_ && slotImage_ != recovery.image) {
      slot_->Remove();
      slot_.reset();
    }
    if (!slot_) slot_ = rom::RecoverySlot::TakeFree(rom::RecoveryFolder(), recovery.program, recovery.image);
    slotImage_ = recovery.image;
    slot_->Write(recovery);
  } catch (const rom::RomError& error) {
    if (failed_) failed_(error.what());
  } catch (const std::exception& error) {
    if (failed_) failed_(std::string("Cannot keep unsaved edits for recovery: ") + error.what());
  }
}

}  // namespace editor
