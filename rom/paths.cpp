/*
 * Splits and joins paths by their text alone; only RealPath asks the file system.
 */
#include "rom/paths.h"

#include <stdlib.h>

namespace rom {

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // A path ending in '/' gives an empty name, which PlaceOf refuses as a folder.
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::optional<std::string> RealPath(const std::string& path) {
  // Given a null buffer, realpath allocates the result, which must be freed once copied.
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return std::nullopt;
  std::string result(resolved);
  ::free(resolved);
  return result;
}

}  // namespace rom
