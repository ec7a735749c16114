// Numbers as text, with the rules the dialogs rely on (numbers read from
// text are pc/numbers.h).
#pragma once

#include <cstdint>
#include <string>

namespace core {

// The decimal form, "-" for negatives, no blanks, cut to the receiving capacity.
std::string IntToText(std::int32_t value, std::size_t capacity);

}  // namespace core
