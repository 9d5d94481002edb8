// Files the command line writes (pictures, Tiled's files, patches). Each is
// written whole as a new regular file beside its name and put in place by
// one rename, so that the name holds the old file or the whole new one, and
// nothing but the name is ever written. What stands under the name decides:
// - nothing: the new file is made, as a new file (mode 0666 less the umask);
// - a regular file: it is replaced, its permission bits kept;
// - a symbolic link: refused, or (LinkAtName::Replaced, for names inside a
//   folder the command fills) the link itself is replaced; the file it
//   leads to is never written either way;
// - anything else (a folder, a device, a named pipe, a socket): refused, and
//   left as it is.
// A refusal reads "Cannot write <path>: <why>" (a RomError).
#pragma once

#include <string>

#include "rom/bytes.h"

namespace rom {

enum class LinkAtName { Refused, Replaced };

void WriteOutputFile(const std::string& path, ByteView bytes, LinkAtName links = LinkAtName::Refused);

// Refuses what WriteOutputFile would refuse for what stands under the name
// now, before anything is written.
void CheckOutputName(const std::string& path, LinkAtName links = LinkAtName::Refused);

// Whether anything stands under the name: a symbolic link counts, even one
// that leads nowhere.
bool NameIsTaken(const std::string& path);

}  // namespace rom
