// Files the command line writes (pictures, Tiled's files, patches, patched
// images): each is made whole from bytes beside its place through the
// replacement a save uses, read back, and only then given its name by one
// rename, so that the name holds the old file or the whole new one and
// nothing but the name is ever written.
#pragma once

#include <string>

#include "rom/bytes.h"

namespace rom {

// Writes `bytes` as the file `path`. What stands under the name decides:
// - nothing: a new file is made, with the permissions the umask leaves;
// - a regular file: it is replaced (when `replace` is set), and the new
//   file gets its permissions;
// - a symbolic link to a regular file or to nothing: the link itself is
//   replaced (when `replace` is set), never what it points to;
// - anything else (a folder, a device, a named pipe, a socket, a link to
//   one of them or into /proc, as /dev/stdout is): refused, and left as it
//   is.
// Every refusal is "Cannot write <path>: <why>" and leaves everything as it
// was.
void WriteOutputFile(const std::string& path, ByteView bytes, bool replace);

// Refuses what WriteOutputFile would refuse for what stands under the name
// now, before anything is written.
void CheckOutputName(const std::string& path, bool replace);

// Whether two names lead to one file: `name` itself (not what a link there
// points to) and `file` (links followed). False when either is missing.
bool NamesTheFile(const std::string& name, const std::string& file);

}  // namespace rom
