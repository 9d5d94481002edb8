/*
 * Carries file names between bytes and QString. PathFromNative decodes valid UTF-8 and escapes
 * every other byte as a lone low surrogate; ExactBytes turns that back. NativePath prefers these
 * exact bytes, and only when the path holds U+FFFD and they name nothing does it walk the folders,
 * looking for entries that Qt shows under the same names.
 */
#include "ui/nativepath.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QFile>
#include <QStringList>

#include <optional>

namespace ui {
namespace {

// Byte 0xE9 becomes U+DCE9. Bytes below 0x80 are valid by themselves and are not escaped.
constexpr char16_t kEscapeBase = 0xDC00;  // + the byte, 0x80 to 0xFF

bool InRange(const std::string& bytes, std::size_t at, unsigned low, unsigned high) {
  if (at >= bytes.size()) return false;
  const auto byte = static_cast<unsigned char>(bytes[at]);
  return byte >= low && byte <= high;
}

// Length of the valid UTF-8 sequence at `at`, or 0 when there is none.
std::size_t SequenceLength(const std::string& bytes, std::size_t at) {
  const auto lead = static_cast<unsigned char>(bytes[at]);
  if (lead < 0x80) return 1;
  // 0xC0 and 0xC1 are left out: they could only begin overlong forms.
  if (lead >= 0xC2 && lead <= 0xDF) return InRange(bytes, at + 1, 0x80, 0xBF) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    const unsigned low = lead == 0xE0 ? 0xA0 : 0x80;
    // After 0xED, a higher second byte would encode a surrogate. ED B3 A9 would decode to U+DCE9,
    // the escape of a single byte, so its bytes are escaped one by one instead.
    const unsigned high = lead == 0xED ? 0x9F : 0xBF;
    return InRange(bytes, at + 1, low, high) && InRange(bytes, at + 2, 0x80, 0xBF) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const unsigned low = lead == 0xF0 ? 0x90 : 0x80;
    // 0xF4 with a second byte above 0x8F would pass U+10FFFF, the last code point.
    const unsigned high = lead == 0xF4 ? 0x8F : 0xBF;
    return InRange(bytes, at + 1, low, high) && InRange(bytes, at + 2, 0x80, 0xBF) && InRange(bytes, at + 3, 0x80, 0xBF)
               ? 4
               : 0;
  }
  return 0;
}

// A low surrogate after a high one is half of a real character, not an escape: U+1F480 is stored
// as D83D DC80.
bool IsEscapedByte(const QString& path, qsizetype i) {
  const char16_t unit = path.at(i).unicode();
  return unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF && (i == 0 || !path.at(i - 1).isHighSurrogate());
}

std::string ExactBytes(const QString& path) {
  std::string bytes;
  qsizetype runStart = 0;
  for (qsizetype i = 0; i < path.size(); ++i) {
    if (!IsEscapedByte(path, i)) continue;
    bytes += path.mid(runStart, i - runStart).toUtf8().toStdString();
    bytes += static_cast<char>(path.at(i).unicode() - kEscapeBase);
    runStart = i + 1;
  }
  return bytes + path.mid(runStart).toUtf8().toStdString();
}

// lstat, not stat, so that a symbolic link counts as existing even when its target is gone.
bool Exists(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0;
}

// The one entry of `folder` that Qt shows as `shown`.
std::optional<std::string> EntryShownAs(const std::string& folder, const QString& shown) {
  DIR* listing = ::opendir(folder.empty() ? "." : folder.c_str());
  if (listing == nullptr) return std::nullopt;
  std::optional<std::string> found;
  int matches = 0;
  while (const dirent* entry = ::readdir(listing)) {
    // Reading goes on after the first match, since a second one makes the name ambiguous and the
    // answer nothing.
    if (QFile::decodeName(entry->d_name) == shown && ++matches == 1) found = entry->d_name;
  }
  ::closedir(listing);
  return matches == 1 ? found : std::nullopt;
}

// Works from left to right, because each folder must be resolved to its real bytes before it can
// be searched. "/a/b" splits into "", "a" and "b".
std::optional<std::string> FoundByShownNames(const QString& path) {
  const QStringList components = path.split(QLatin1Char('/'));
  std::string resolved;
  for (qsizetype i = 0; i < components.size(); ++i) {
    const std::string folder = resolved;
    if (i > 0) resolved += '/';
    const QString& component = components.at(i);
    std::string exact = ExactBytes(component);
    if (component.contains(QChar::ReplacementCharacter) && !Exists(resolved + exact)) {
      // An empty `folder` past the first component means the path began with a slash, hence the
      // root; at the first component it means the current directory.
      const std::optional<std::string> entry = EntryShownAs(i > 0 && folder.empty() ? "/" : folder, component);
      if (!entry) return std::nullopt;
      exact = *entry;
    }
    resolved += exact;
  }
  return resolved;
}

}  // namespace

QString PathFromNative(const std::string& bytes) {
  QString path;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = SequenceLength(bytes, at);
    if (length == 0) {
      path += QChar(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes[at])));
      // Steps over one byte only, as the next may begin a valid sequence.
      ++at;
    } else {
      path += QString::fromUtf8(bytes.data() + at, static_cast<qsizetype>(length));
      at += length;
    }
  }
  return path;
}

QStringList NativeArguments(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << PathFromNative(argv[i]);
  return arguments;
}

std::string NativePath(const QString& path) {
  const std::string exact = ExactBytes(path);
  if (!path.contains(QChar::ReplacementCharacter) || Exists(exact)) return exact;
  // When any component stays unresolved, the exact bytes are returned whole, with no partly
  // resolved path.
  return FoundByShownNames(path).value_or(exact);
}

}  // namespace ui
