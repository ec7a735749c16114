// The spoken forms of the speech program: how it says a letter, chosen by
// the environment variable PLAYMODL_SAY, which the editor sets for every
// speech program it starts.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace speech::protocol {

enum class SpokenForm : std::uint8_t {
  Letters,  // each letter by its name: "ay", "see", "gee", "tee"
  Clear,    // the bases each with a sound of its own: "ah", "see", "geh", "too"; the
            // other letters as Nato says them, the digits "nadazero", "unaone"...
  Nato,     // the letters by the NATO words: "alfa", "charlie", "golf", "tango"
};

inline constexpr const char* FormVariable = "PLAYMODL_SAY";
// For messages: the names a form may be given by.
inline constexpr const char* FormNames = "letters, clear or nato";

std::string_view FormName(SpokenForm form);
// The form of that name (exactly, in small letters); nothing for any other text.
std::optional<SpokenForm> FormNamed(std::string_view name);

// What PLAYMODL_SAY asks for: letters when it is not set or empty, nothing
// when it names no form.
std::optional<SpokenForm> FormAsked();

}  // namespace speech::protocol
