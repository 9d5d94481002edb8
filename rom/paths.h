// Paths as the data layer takes them apart and resolves them: plain
// strings in the system's own encoding, '/' between names.
#pragma once

#include <optional>
#include <string>

namespace rom {

// The folder part of a path: "." for a bare name, "/" for a name in the
// root ("/game.smc"), else everything before the last '/'.
std::string FolderOf(const std::string& path);
// The name after the last '/', or the whole path without one.
std::string NameOf(const std::string& path);

// `name` inside `folder`, with one '/' between them: "/" and "game.smc"
// give "/game.smc", "" gives the name alone.
std::string JoinPath(const std::string& folder, const std::string& name);

// The path with every symbolic link, "." and ".." resolved, of something
// that exists; nothing, with errno saying why, where it cannot be resolved.
std::optional<std::string> RealPath(const std::string& path);

}  // namespace rom
