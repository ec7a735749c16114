// The PC keyboard's codes: the scan codes the BIOS reports, after a 0
// character, for the keys that have no character (arrows, function keys,
// Alt and a letter, and their Shift, Ctrl and Alt forms on the enhanced
// keyboard).
#pragma once

#include <array>
#include <cstdint>

namespace pc {

namespace scan {

// Ctrl-2 (Ctrl-@, the NUL character).
inline constexpr std::uint8_t CtrlAt = 3;
// A character typed that code page 437 has no code for (an en dash, a euro
// sign): no PC key gives this code, so it is refused like any key that is
// no command, never taken for another character or dropped unheard.
inline constexpr std::uint8_t NoCharacter = 255;
inline constexpr std::uint8_t AltBackspace = 14;
inline constexpr std::uint8_t ShiftTab = 15;

// Alt and a letter: the letter key's own scan code.
inline constexpr std::uint8_t AltQ = 16, AltW = 17, AltE = 18, AltR = 19, AltT = 20, AltY = 21, AltU = 22,
                              AltI = 23, AltO = 24, AltP = 25;
inline constexpr std::uint8_t AltA = 30, AltS = 31, AltD = 32, AltF = 33, AltG = 34, AltH = 35, AltJ = 36,
                              AltK = 37, AltL = 38;
inline constexpr std::uint8_t AltZ = 44, AltX = 45, AltC = 46, AltV = 47, AltB = 48, AltN = 49, AltM = 50;

// The cursor block and the keypad.
inline constexpr std::uint8_t Home = 71, Up = 72, PageUp = 73, Left = 75, Right = 77, End = 79, Down = 80,
                              PageDown = 81, Insert = 82, Delete = 83;
inline constexpr std::uint8_t CtrlLeft = 115, CtrlRight = 116, CtrlEnd = 117, CtrlPageDown = 118,
                              CtrlHome = 119, CtrlPageUp = 132, CtrlUp = 141, CtrlDown = 145,
                              CtrlInsert = 146, CtrlDelete = 147, CtrlTab = 148;
inline constexpr std::uint8_t AltHome = 151, AltUp = 152, AltPageUp = 153, AltLeft = 155, AltRight = 157,
                              AltEnd = 159, AltDown = 160, AltPageDown = 161, AltInsert = 162,
                              AltDelete = 163, AltTab = 165;

// The function keys F1 to F12, alone and with Shift, Ctrl or Alt: F1 to F10
// run in blocks of ten, F11 and F12 came later and stand apart.
constexpr std::uint8_t Fn(int n) { return static_cast<std::uint8_t>(n <= 10 ? 58 + n : 122 + n); }
constexpr std::uint8_t ShiftFn(int n) { return static_cast<std::uint8_t>(n <= 10 ? 83 + n : 124 + n); }
constexpr std::uint8_t CtrlFn(int n) { return static_cast<std::uint8_t>(n <= 10 ? 93 + n : 126 + n); }
constexpr std::uint8_t AltFn(int n) { return static_cast<std::uint8_t>(n <= 10 ? 103 + n : 128 + n); }
static_assert(Fn(1) == 59 && Fn(10) == 68 && Fn(11) == 133 && Fn(12) == 134);
static_assert(ShiftFn(1) == 84 && ShiftFn(11) == 135 && CtrlFn(1) == 94 && CtrlFn(12) == 138);
static_assert(AltFn(10) == 113 && AltFn(12) == 140);

}  // namespace scan

// The scan code of a letter key (either case), as Alt and that letter gives it; 0 for a non-letter.
constexpr std::uint8_t LetterScanCode(char letter) {
  using namespace scan;
  constexpr std::array<std::uint8_t, 26> Codes = {AltA, AltB, AltC, AltD, AltE, AltF, AltG, AltH, AltI,
                                                  AltJ, AltK, AltL, AltM, AltN, AltO, AltP, AltQ, AltR,
                                                  AltS, AltT, AltU, AltV, AltW, AltX, AltY, AltZ};
  if (letter >= 'a' && letter <= 'z') return Codes[static_cast<std::size_t>(letter - 'a')];
  if (letter >= 'A' && letter <= 'Z') return Codes[static_cast<std::size_t>(letter - 'A')];
  return 0;
}

}  // namespace pc
