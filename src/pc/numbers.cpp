/*
 * Reads a signed decimal or hexadecimal number in one pass, failing at the first character that
 * breaks it; the 16-bit reading is cut from the 32-bit one.
 */
#include "pc/numbers.h"

#include <cstdint>

namespace pc {

namespace {

int DigitValue(char c, bool hex) {
  if (c >= '0' && c <= '9') return c - '0';
  if (hex && c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (hex && c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

TextNumber TextToInt(std::string_view text) {
  const LongNumber number = TextToLong(text);
  // Out of 16-bit range wraps rather than fails: 40000 gives -25536 with ErrorPos 0.
  return {static_cast<std::int16_t>(static_cast<std::uint16_t>(number.Value & 0xFFFF)), number.ErrorPos};
}

LongNumber TextToLong(std::string_view text) {
  auto fail = [](std::size_t index) { return LongNumber{0, static_cast<int>(index) + 1}; };
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  bool hex = i < text.size() && text[i] == '$';
  if (hex) ++i;
  // Without digits the error is one past the end: 1 for empty text.
  if (i == text.size()) return fail(i);
  const std::int64_t limit = negative ? std::int64_t{1} << 31 : (std::int64_t{1} << 31) - 1;
  std::int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    int d = DigitValue(text[i], hex);
    if (d < 0) return fail(i);
    magnitude = magnitude * (hex ? 16 : 10) + d;
    // Checked after each digit, so the 64-bit magnitude cannot overflow however long the text.
    if (magnitude > limit) return fail(i);
  }
  return {static_cast<std::int32_t>(negative ? -magnitude : magnitude), 0};
}

}  // namespace pc
