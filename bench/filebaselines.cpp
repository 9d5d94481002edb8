/*
 * Plain POSIX reads, writes and process starts that the file benchmarks are compared with. Copying
 * chains the other two file jobs: the source is read into one buffer, which is then written to a
 * temporary file, synced and renamed into place. A file operation that fails throws
 * std::runtime_error through Fail, while starting a program reports failure by its return value.
 */
#include "bench/filebaselines.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

#include <benchmark/benchmark.h>

extern char** environ;

namespace bench {

namespace {

[[noreturn]] void Fail(const std::string& what, const std::string& path) {
  throw std::runtime_error(what + " " + path);
}

// The file read whole into a fresh buffer, left as it comes before the
// read.
std::unique_ptr<std::uint8_t[]> ReadInto(const std::string& path, std::size_t& size) {
  // A failed open leaves fd negative, and the check below then skips fstat.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat status {};
  if (fd < 0 || ::fstat(fd, &status) != 0) Fail("cannot open", path);
  size = static_cast<std::size_t>(status.st_size);
  std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[size]);
  std::size_t done = 0;
  // read may return fewer bytes than asked for, so the loop goes on from `done`. A count of 0
  // means that the file ended before the size fstat gave, which is an error here; an empty file
  // never enters the loop.
  while (done < size) {
    const ssize_t count = ::read(fd, bytes.get() + done, size - done);
    if (count <= 0) Fail("cannot read", path);
    done += static_cast<std::size_t>(count);
  }
  ::close(fd);
  return bytes;
}

}  // namespace

void ReadWholeFile(const std::string& path) {
  std::size_t size = 0;
  const std::unique_ptr<std::uint8_t[]> bytes = ReadInto(path, size);
  benchmark::DoNotOptimize(bytes.get());
}

void CopyDurably(const std::string& folder, const std::string& from, const std::string& to) {
  std::size_t size = 0;
  const std::unique_ptr<std::uint8_t[]> bytes = ReadInto(from, size);
  WriteDurably(folder, to, rom::ByteView(bytes.get(), size));
}

void WriteDurably(const std::string& folder, const std::string& path, rom::ByteView bytes) {
  // The temporary name lies in the same folder as `path`, since rename cannot cross file systems.
  // mkstemp fills in the X's in place, so `temporary` then names the real file.
  std::string temporary = path + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) Fail("cannot make", temporary);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t count = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (count <= 0) Fail("cannot write", temporary);
    done += static_cast<std::size_t>(count);
  }
  // The order matters: the data is synced before the rename, so that after a crash `path` does not
  // name a file whose bytes never reached the disk.
  if (::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
    Fail("cannot replace", path);
  }
  // The rename changes the folder's entry, not the file, and needs its own sync. `folder` must
  // therefore be the one that holds `path`.
  const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0 || ::fsync(folderFd) != 0) Fail("cannot sync", folder);
  ::close(folderFd);
}

bool RunProgram(const std::vector<std::string>& arguments) {
  // The pointers borrow from `arguments`, which must hold at least the program's name; the list
  // has to end in a null.
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  if (::posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  // A child ended by a signal counts as failed, just like a non-zero exit code.
  return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace bench
