// The save command.
#pragma once

#include <cstdint>

namespace files {

// quit 1: save and quit; any other value: a plain save.
void SaveSequence(std::int16_t quit);

}  // namespace files
