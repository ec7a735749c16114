// Code page 437, the PC's character set, against Unicode.
#pragma once

#include <cstdint>
#include <optional>

namespace pc {

// The Unicode character a code is drawn as (0 draws as a blank; 1 to 31 and
// 127 as their pictures, never as control characters).
char32_t Cp437ToUnicode(std::uint8_t code);

// The code for a Unicode character: ASCII maps to itself, anything else to the
// code whose glyph it is, or nothing when the code page has none.
std::optional<std::uint8_t> Cp437FromUnicode(char32_t cp);

}  // namespace pc
