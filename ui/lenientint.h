// The forgiving integer conversion used for numbers the user types.
#pragma once

#include <QString>

namespace ui {

// Reads a leading integer and never fails: blanks are skipped, a "+" or "-"
// may follow, then decimal digits or hexadecimal ones after "$", "x" or
// "0x". Text that ends inside the number gives what was read so far without
// its sign ("-5x" gives 5); text without a leading digit gives 0. Only a
// number that fills the text keeps its sign. Digits that would overflow 32
// bits end the number there (hexadecimal may use all 32 bits).
int LenientIntValue(const QString& text);

}  // namespace ui
