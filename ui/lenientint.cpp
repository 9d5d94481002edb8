/*
 * Converts typed text in one pass from left to right: blanks, sign, prefix, then digits gathered
 * in an unsigned 32-bit magnitude until one is foreign to the base or would not fit. The sign is
 * remembered at the start but applied only at the end.
 */
#include "ui/lenientint.h"

#include <cstdint>

namespace ui {
namespace {

// -1 when `c` is no digit of `base`.
int DigitValue(QChar c, int base) {
  const char16_t u = c.unicode();
  int value = -1;
  if (u >= u'0' && u <= u'9') value = u - u'0';
  if (u >= u'a' && u <= u'f') value = u - u'a' + 10;
  if (u >= u'A' && u <= u'F') value = u - u'A' + 10;
  return value < base ? value : -1;
}

bool IsX(QChar c) { return c == u'x' || c == u'X'; }

// Consumes a hexadecimal prefix at `i`; returns the base that follows.
int ReadBase(const QString& text, qsizetype& i) {
  const qsizetype n = text.size();
  if (i < n && (text[i] == u'$' || IsX(text[i]))) {
    ++i;
    return 16;
  }
  if (i + 1 < n && text[i] == u'0' && IsX(text[i + 1])) {
    i += 2;
    return 16;
  }
  return 10;
}

}  // namespace

int LenientIntValue(const QString& text) {
  const qsizetype n = text.size();
  qsizetype i = 0;
  while (i < n && text[i] == u' ') ++i;
  bool negative = false;
  if (i < n && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }
  const int base = ReadBase(text, i);
  // Decimal stops at 2147483647, or at 2147483648 after a minus so that the lowest int can be
  // typed. Hexadecimal "$FFFFFFFF" gives -1.
  const std::uint32_t limit = base == 16 ? 0xFFFFFFFFu : 0x7FFFFFFFu + (negative ? 1u : 0u);
  const auto ubase = static_cast<std::uint32_t>(base);
  std::uint32_t magnitude = 0;
  bool anyDigit = false;
  for (; i < n; ++i) {
    const int digit = DigitValue(text[i], base);
    if (digit < 0) break;
    const auto udigit = static_cast<std::uint32_t>(digit);
    // Tested by division, because the product itself could wrap. With 214748364 read, a further 8
    // fits only after a minus: (2147483647 - 8) / 10 is 214748363.
    if (magnitude > (limit - udigit) / ubase) break;
    magnitude = magnitude * ubase + udigit;
    anyDigit = true;
  }
  const bool complete = anyDigit && i == n;
  // Negated while unsigned, where wrapping is defined, so 2147483648 needs no special case.
  const std::uint32_t bits = complete && negative ? 0u - magnitude : magnitude;
  return static_cast<int>(bits);
}

}  // namespace ui
