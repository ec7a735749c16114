// Entering one base: stored, echoed, shown large, spoken, and the position advanced.
#pragma once

#include <cstdint>

namespace core {

void EnterBase(std::uint8_t c);

}  // namespace core
