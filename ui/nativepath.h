// File names as the file system keeps them: bytes, which need not be
// UTF-8. A QString made by PathFromNative carries them without loss (a byte
// that is not part of valid UTF-8 becomes a lone surrogate, U+DC80 to
// U+DCFF), and NativePath gives the same bytes back.
#pragma once

#include <QString>
#include <QStringList>

#include <string>

namespace ui {

QString PathFromNative(const std::string& bytes);

// The program's arguments, each carried without loss (the application
// object takes its own options out of argv when it is made).
QStringList NativeArguments(int argc, char** argv);

// The bytes of a path the user gave. A path from Qt's own file dialogs has
// such bytes replaced by U+FFFD; where that path names nothing, each
// component holding U+FFFD is taken to be the one entry of its folder that
// Qt shows under that name (when there is exactly one).
std::string NativePath(const QString& path);

}  // namespace ui
