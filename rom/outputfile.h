// A file made whole from bytes (a patch, a patched image): written beside
// its place through the replacement a save uses, read back, and only then
// given its name.
#pragma once

#include <string>

#include "rom/bytes.h"

namespace rom {

// Writes `bytes` as the file `path`. A name that exists already is
// replaced only when `replace` is set, and only when it names a regular
// file (which gives the new one its permissions) or a symbolic link (the
// link itself is replaced, never what it points to); a folder, a device or
// a pipe is refused and left alone. A new file gets the permissions the
// process's umask leaves. Every refusal is "Cannot write <path>: <why>" and
// leaves everything as it was.
void WriteOutputFile(const std::string& path, ByteView bytes, bool replace);

// Whether two names lead to one file: `name` itself (not what a link there
// points to) and `file` (links followed). False when either is missing.
bool NamesTheFile(const std::string& name, const std::string& file);

}  // namespace rom
