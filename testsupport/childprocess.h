// Running one step of a test in a child process, to see how it ends where
// the test itself must not go: without root's privileges, under a file
// size limit, with system calls that fail, or with a small file system of
// its own.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "rom/bytes.h"

namespace testsupport {

// Permission checks do not apply to root, so a child that must meet them
// gives up root's rights first.
inline bool DropRoot() {
  if (::geteuid() != 0) return true;
  return ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0;
}

// Becomes an unprivileged user with the given groups (the first is the
// primary one); only root may do so.
inline bool BecomeUser(uid_t uid, const std::vector<gid_t>& groups) {
  return ::geteuid() == 0 && ::setgroups(groups.size(), groups.data()) == 0 && ::setgid(groups.front()) == 0 &&
         ::setuid(uid) == 0;
}

// A file size limit of `bytes`, with the signal that would kill the writer
// ignored so that the write itself fails.
inline bool LimitFileSize(rlim_t bytes) {
  ::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{bytes, bytes};
  return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

// Makes every later call of the system calls `numbers` fail with `error`
// in this process (and its children), without running them.
inline bool FailSystemCalls(const std::vector<long>& numbers, int error) {
  std::vector<sock_filter> program{
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
  };
  for (const long number : numbers) {
    program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(number), 0, 1));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<std::uint32_t>(error) & 0xFFFF)));
  }
  program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

inline bool WriteProcFile(const char* path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  out.close();
  return static_cast<bool>(out);
}

// Gives the calling process mounts of its own (as root, or in a user
// namespace of its own otherwise), so that a file system it mounts
// vanishes with it. An empty string on success, else why that is
// impossible here.
inline std::string EnterOwnMountNamespace() {
  if (::unshare(CLONE_NEWNS) != 0) {
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
      return std::string("neither a mount namespace nor a user namespace may be made here: ") + std::strerror(errno);
    }
    // Without a mapping for its own ids the child could create no file.
    if (!WriteProcFile("/proc/self/setgroups", "deny") ||
        !WriteProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !WriteProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
      return "the user namespace's ids cannot be mapped";
    }
  }
  if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    return std::string("the mounts cannot be made private: ") + std::strerror(errno);
  }
  return {};
}

// Fills the file system with one file until a write fails.
inline void FillUp(const std::string& folder) {
  const int fd = ::open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  const std::vector<char> block(4096, 'f');
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  ::close(fd);
}

// Runs `work` in a child process and gives what it reported.
inline std::string InChild(const std::function<std::string()>& work) {
  int channel[2];
  if (::pipe(channel) != 0) return "skip no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    const std::string report = work();
    [[maybe_unused]] const ssize_t written = ::write(channel[1], report.data(), report.size());
    std::_Exit(0);
  }
  ::close(channel[1]);
  std::string report;
  char buffer[4096];
  for (ssize_t count; (count = ::read(channel[0], buffer, sizeof buffer)) > 0;)
    report.append(buffer, static_cast<std::size_t>(count));
  ::close(channel[0]);
  ::waitpid(child, nullptr, 0);
  return report;
}

struct ChildOutcome {
  bool ran = false;     // the child got to run the step at all
  bool threw = false;   // the step raised rom::RomError
  std::string message;  // its message
};

// Runs `prepare` in a child and, when it succeeds, `step`: how the step
// ended.
inline ChildOutcome RunInChild(const std::function<bool()>& prepare, const std::function<void()>& step) {
  const std::string report = InChild([&]() -> std::string {
    if (!prepare()) return "-";
    try {
      step();
      return "+";
    } catch (const rom::RomError& error) {
      return std::string("!") + error.what();
    }
  });
  ChildOutcome outcome;
  outcome.ran = report == "+" || (!report.empty() && report[0] == '!');
  outcome.threw = !report.empty() && report[0] == '!';
  if (outcome.threw) outcome.message = report.substr(1);
  return outcome;
}

}  // namespace testsupport
