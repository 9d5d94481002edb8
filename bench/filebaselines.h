// What file work costs the machine at least: the baselines of the pairs
// that read, write or copy image files.
#pragma once

#include <string>
#include <vector>

#include "rom/bytes.h"

namespace bench {

// One read of the whole file into a fresh buffer.
void ReadWholeFile(const std::string& path);
// The bytes written to a new file beside `path` and synced, the new file
// renamed over `path`, and the rename synced with the folder.
void WriteDurably(const std::string& folder, const std::string& path, rom::ByteView bytes);
// What copying a file safely costs: the file read whole, then written
// durably as `to`.
void CopyDurably(const std::string& folder, const std::string& from, const std::string& to);

// Runs a program found on PATH and waits for it; false when it cannot be
// started or fails.
bool RunProgram(const std::vector<std::string>& arguments);

}  // namespace bench
