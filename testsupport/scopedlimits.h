// Limits on the test's own process for as long as an object lives, where a
// window under test cannot move into a child (testsupport/childprocess.h
// has the child's own): a file-size limit, and root's rights set aside.
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

namespace testsupport {

// Files may grow to `bytes` only while it lives; the signal that would end
// the process is ignored, so the write itself fails.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, saved_.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  sighandler_t previous_ = SIG_DFL;
};

// Permission checks do not apply to root: while it lives, a root process
// acts as the unprivileged user for them.
class WithoutRootsRights {
 public:
  WithoutRootsRights() : dropped_(::geteuid() == 0 && ::setegid(65534) == 0 && ::seteuid(65534) == 0) {}
  ~WithoutRootsRights() {
    if (dropped_) {
      [[maybe_unused]] const int uid = ::seteuid(0);
      [[maybe_unused]] const int gid = ::setegid(0);
    }
  }

 private:
  bool dropped_;
};

}  // namespace testsupport
