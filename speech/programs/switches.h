// The command line PLAYMODL is started with: /V<volume> /R<speed> /S <character>
// (or /S and a short text), or --prepare [/V<volume>] [/R<speed>].
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "speech/protocol/forms.h"
#include "speech/protocol/messages.h"

namespace speech::programs {

using protocol::Speak;

// A number as the editor's options dialog reads it, so that whatever the dialog
// accepted reads the same here: leading blanks, an optional sign, "$" for
// hexadecimal, digits to the end, the low 16 bits of a 32-bit value taken as
// signed. Nothing for any other text.
std::optional<std::int16_t> ReadNumber(std::string_view text);

struct ParsedSwitches {
  std::optional<Speak> Parsed;
  std::string Error;  // one line, set when Parsed is empty
};

// The words after the program name. /V and /R take their value glued on or as
// the next word (a value typed with a leading blank arrives as its own word);
// /S is followed by the character as a word of exactly one byte, by a
// whole number of two to five digits, spoken as a number (a position), or
// by any other text of up to MaxTextBytes bytes, said as words. Each switch
// appears once, the letter in either case, in any order.
ParsedSwitches ParseSwitches(std::span<const std::string_view> words);

// The volume and speed --prepare makes the bases at.
struct Preparing {
  int Volume = protocol::DefaultVolume;
  int Speed = protocol::DefaultSpeed;
};
// The words after --prepare: /V and /R as above, each optional; nothing for
// any other word.
std::optional<Preparing> ParsePrepareSwitches(std::span<const std::string_view> words);

// The spoken form PLAYMODL_SAY asks for (letters when it is not set); when
// it names none, nothing, and error says so in one line.
std::optional<protocol::SpokenForm> AskedForm(std::string& error);

}  // namespace speech::programs
