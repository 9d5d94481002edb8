// Watches a virtual X server for the first frame a program draws into its
// first top-level window: every top-level window gets a damage object when
// it is created, so the first drawing after it is mapped is reported by the
// server itself, without polling and without the coarse one-frame latency of
// waiting for the window to become visible.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include <xcb/xcb.h>

namespace startup {

using Clock = std::chrono::steady_clock;

class FirstFrameWatch {
 public:
  // Connects to $DISPLAY. Throws std::runtime_error when there is no
  // server or it lacks the damage extension.
  FirstFrameWatch();
  ~FirstFrameWatch();
  FirstFrameWatch(const FirstFrameWatch&) = delete;
  FirstFrameWatch& operator=(const FirstFrameWatch&) = delete;

  // Forgets the previous program's windows; call before starting one.
  void Reset();
  // Waits until the first top-level window mapped since Reset is drawn
  // into and returns when that was seen. Gives up (nullopt) when `child`
  // ends first or the deadline passes.
  std::optional<Clock::time_point> WaitForFirstFrame(pid_t child, Clock::time_point deadline);
  // Writes what the window shows now as a binary PPM file (for checking by
  // eye that the frame measured is the one that matters).
  void SaveWindow(const std::string& path);

 private:
  // Returns true once the first frame has been seen.
  bool Handle(xcb_generic_event_t* event);

  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = 0;
  std::uint8_t damageNotify_ = 0;  // event code of DamageNotify
  xcb_window_t mainWindow_ = 0;    // first top-level window mapped
};

}  // namespace startup
