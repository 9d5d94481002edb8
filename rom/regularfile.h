// Existing regular files opened for reading or writing: never created,
// never blocked on, and nothing else (a folder, a device, a named pipe)
// taken for one.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>

#include "rom/bytes.h"
#include "rom/filehandle.h"
#include "rom/wording.h"

namespace rom {

// Opens `path` for `access` (O_RDONLY or O_RDWR). Refuses, through
// `refusal`, a file that is missing or cannot be opened (the system's
// words), a folder ("is a folder") and anything else that is not a regular
// file ("is not a regular file"). The open never waits: a named pipe would
// block it until a writer came. `status` is then the open file's.
FileHandle OpenRegularFile(const std::string& path, int access, const Refusal& refusal, struct stat& status);

// Reads the open file from its start to its end, but never more than
// `most` + 1 bytes: a file that holds more than `most` is cut there, so
// that the caller sees it is too large. `sizeHint` (the size the file
// claimed) sizes the buffer. Read errors are refused through `refusal`.
Bytes ReadAtMost(const FileHandle& file, std::size_t sizeHint, std::size_t most, const Refusal& refusal);

}  // namespace rom
