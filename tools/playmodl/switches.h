// The command line PLAYMODL is started with: /V<volume> /R<speed> /S <character>,
// or /S and a short text.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/speechforms.h"

namespace playmodl {

inline constexpr int MinVolume = 1;
inline constexpr int MaxVolume = 100;
inline constexpr int MinSpeed = 1;
inline constexpr int MaxSpeed = 255;
inline constexpr std::size_t MaxNumberDigits = 5;
inline constexpr std::int32_t MaxNumber = 99999;
inline constexpr std::size_t MaxTextBytes = 80;

// A number as the editor's options dialog reads it, so that whatever the dialog
// accepted reads the same here: leading blanks, an optional sign, "$" for
// hexadecimal, digits to the end, the low 16 bits of a 32-bit value taken as
// signed. Nothing for any other text.
std::optional<std::int16_t> ReadNumber(std::string_view text);

struct Request {
  int Volume = 0;              // 1 to 100
  int Speed = 0;               // 1 to 255
  std::uint8_t Character = 0;  // a code page 437 byte
  std::int32_t Number = -1;    // 0 or more: a whole number, spoken as one, in place of the character
  platform::speech::SpokenForm Form = platform::speech::SpokenForm::Letters;  // from PLAYMODL_SAY, not the switches
  std::string Text;            // not empty: words (code page 437) said in place of the character
};

struct ParsedSwitches {
  std::optional<Request> Parsed;
  std::string Error;  // one line, set when Parsed is empty
};

// The words after the program name. /V and /R take their value glued on or as
// the next word (a value typed with a leading blank arrives as its own word);
// /S is followed by the character as a word of exactly one byte, by a
// whole number of two to five digits, spoken as a number (a position), or
// by any other text of up to MaxTextBytes bytes, said as words. Each switch
// appears once, the letter in either case, in any order.
ParsedSwitches ParseSwitches(std::span<const std::string_view> words);

// The spoken form PLAYMODL_SAY asks for (letters when it is not set); when
// it names none, nothing, and error says so in one line.
std::optional<platform::speech::SpokenForm> AskedForm(std::string& error);

}  // namespace playmodl
