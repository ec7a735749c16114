// PC keyboard scan codes, as the BIOS reports them for extended keys.
#pragma once

#include <cstdint>

namespace pc {

namespace scan {
inline constexpr std::uint8_t AltBackspace = 14;
inline constexpr std::uint8_t F1 = 59;  // F1 to F10 are 59 to 68
inline constexpr std::uint8_t Home = 71;
inline constexpr std::uint8_t Up = 72;
inline constexpr std::uint8_t PageUp = 73;
inline constexpr std::uint8_t Left = 75;
inline constexpr std::uint8_t Right = 77;
inline constexpr std::uint8_t End = 79;
inline constexpr std::uint8_t Down = 80;
inline constexpr std::uint8_t PageDown = 81;
inline constexpr std::uint8_t Insert = 82;
inline constexpr std::uint8_t Delete = 83;
inline constexpr std::uint8_t F11 = 133;
inline constexpr std::uint8_t F12 = 134;
}  // namespace scan

// The scan code of a letter key (either case), as Alt and that letter gives it; 0 for a non-letter.
constexpr std::uint8_t LetterScanCode(char letter) {
  constexpr std::uint8_t Codes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                      49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  if (letter >= 'a' && letter <= 'z') return Codes[letter - 'a'];
  if (letter >= 'A' && letter <= 'Z') return Codes[letter - 'A'];
  return 0;
}

}  // namespace pc
