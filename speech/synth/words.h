// What espeak-ng is given to say for a character: the character itself, or
// the words a spoken form says in place of its name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "speech/protocol/forms.h"

namespace speech::synth {

using protocol::SpokenForm;

// The text espeak-ng is given for a code page 437 byte: the character it stands
// for, in UTF-8, a capital letter made small so that it is never announced as
// "capital".
std::string SpokenText(std::uint8_t code);

// The text espeak-ng is given for words in code page 437: their characters
// in UTF-8, a control character a blank. Read as plain text, never as markup
// or phonemes.
std::string SaidText(std::string_view words);

// The words a form says for a code page 437 byte in place of its name, as
// espeak-ng reads them (phonemes within [[ ]]); nothing where the form says
// the character by its name, as letters does every character.
std::optional<std::string_view> FormWords(std::uint8_t code, SpokenForm form);

}  // namespace speech::synth
