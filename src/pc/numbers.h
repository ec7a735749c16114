// Numbers read from text by the PC program's rules, which its dialogs rely on
// and the speech program's switches follow alike.
#pragma once

#include <cstdint>
#include <string_view>

namespace pc {

struct TextNumber {
  std::int16_t Value;  // the low 16 bits of the number, 0 on error
  int ErrorPos;        // 0 on success, else the 1-based index of the offending character
};

// Leading blanks are skipped, an optional sign follows, "$" introduces
// hexadecimal digits; digits must run to the end of the text. The digits form
// a 32-bit signed value whose low 16 bits are the result. There is never a
// partial result.
TextNumber TextToInt(std::string_view text);

struct LongNumber {
  std::int32_t Value;  // the whole number, 0 on error
  int ErrorPos;        // as in TextNumber
};

// The same reading with the whole 32-bit value, for numbers that must not wrap.
LongNumber TextToLong(std::string_view text);

}  // namespace pc
