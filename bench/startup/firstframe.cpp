/*
 * Finds the moment a program first draws into its window, using one X connection that outlives
 * several programs. The constructor asks for news of windows created and mapped directly under the
 * root, and Handle turns it into state: a damage object per new window, then the first one mapped.
 * WaitForFirstFrame feeds Handle until damage on that window arrives. Call Reset before each
 * program starts, as the window found stays set until then; SaveWindow reads that same window.
 */
#include "bench/startup/firstframe.h"

#include <poll.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

#include <xcb/damage.h>

namespace startup {

namespace {

template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

// XCB hands out replies allocated with malloc, so free is the deleter; a reply nobody keeps is
// released at the end of its statement.
template <typename Reply>
ReplyPtr<Reply> Own(Reply* reply) {
  return ReplyPtr<Reply>(reply, &std::free);
}

// Leaves an ended child to be reaped by whoever started it.
bool ChildEnded(pid_t child) {
  // With WNOHANG, waitid also returns 0 while the child still runs, so the zeroed si_pid is what
  // tells the two cases apart.
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == child;
}

}  // namespace

FirstFrameWatch::FirstFrameWatch() {
  int screenNumber = 0;
  connection_ = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(connection_)) throw std::runtime_error("cannot connect to the X server in $DISPLAY");
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
  // The display string chooses the screen: for ":0.1" screenNumber is 1 and the iterator moves on
  // once.
  for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&screens);
  root_ = screens.data->root;

  const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection_, &xcb_damage_id);
  if (damage == nullptr || !damage->present) throw std::runtime_error("the X server has no damage extension");
  // The server assigns extension event codes at run time, so the code is an offset from
  // first_event.
  damageNotify_ = static_cast<std::uint8_t>(damage->first_event + XCB_DAMAGE_NOTIFY);
  // The version must be agreed on before the extension may be used.
  Own(xcb_damage_query_version_reply(connection_, xcb_damage_query_version(connection_, 1, 1), nullptr));

  const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(connection_);
}

FirstFrameWatch::~FirstFrameWatch() { xcb_disconnect(connection_); }

void FirstFrameWatch::Reset() {
  // Waiting for any reply brings in the events sent before it, so the loop below can discard what
  // the previous program left.
  Own(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) std::free(event);
  mainWindow_ = 0;
}

bool FirstFrameWatch::Handle(xcb_generic_event_t* event) {
  // The top bit only marks events sent by another client.
  const std::uint8_t type = event->response_type & 0x7F;
  if (type == XCB_CREATE_NOTIFY) {
    const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event);
    if (created->parent == root_ && !created->override_redirect) {
      xcb_damage_create(connection_, xcb_generate_id(connection_), created->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
      xcb_flush(connection_);
    }
  } else if (type == XCB_MAP_NOTIFY) {
    const auto* mapped = reinterpret_cast<xcb_map_notify_event_t*>(event);
    // Windows mapped later, such as dialogs, do not displace the first.
    if (mainWindow_ == 0 && mapped->event == root_ && !mapped->override_redirect) mainWindow_ = mapped->window;
  } else if (type == damageNotify_) {
    const auto* damaged = reinterpret_cast<xcb_damage_notify_event_t*>(event);
    return mainWindow_ != 0 && damaged->drawable == mainWindow_;
  }
  return false;
}

std::optional<Clock::time_point> FirstFrameWatch::WaitForFirstFrame(pid_t child, Clock::time_point deadline) {
  pollfd server{xcb_get_file_descriptor(connection_), POLLIN, 0};
  for (;;) {
    // The queue is emptied before sleeping, because events XCB has already read no longer wake
    // poll.
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
      const bool drawn = Handle(event);
      std::free(event);
      if (drawn) return Clock::now();
    }
    // Checked after the queue, so a frame already received still counts when the child has ended.
    if (xcb_connection_has_error(connection_) || ChildEnded(child) || Clock::now() > deadline) return std::nullopt;
    ::poll(&server, 1, 20);
  }
}

void FirstFrameWatch::SaveWindow(const std::string& path) {
  auto geometry = Own(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, mainWindow_), nullptr));
  if (!geometry) return;
  const int width = geometry->width;
  const int height = geometry->height;
  auto image =
      Own(xcb_get_image_reply(connection_,
                              xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, mainWindow_, 0, 0,
                                            static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), ~0u),
                              nullptr));
  if (!image) return;
  // 24-bit depth arrives as 32-bit words 0x00RRGGBB.
  const auto* words = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(image.get()));
  std::vector<unsigned char> rgb;
  // The casts keep the low byte of each shift: 0x00336699 is stored as 33, 66, 99.
  for (int i = 0; i < width * height; ++i) {
    rgb.push_back(static_cast<unsigned char>(words[i] >> 16));
    rgb.push_back(static_cast<unsigned char>(words[i] >> 8));
    rgb.push_back(static_cast<unsigned char>(words[i]));
  }
  if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fprintf(file, "P6\n%d %d\n255\n", width, height);
    std::fwrite(rgb.data(), 1, rgb.size(), file);
    std::fclose(file);
  }
}

}  // namespace startup
