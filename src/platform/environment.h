// Numbers the environment may set for the platform layer: a key's delay, and
// limits the tests shorten.
#pragma once

#include <cstdint>

namespace platform {

// The variable's value as milliseconds when it is a whole number from low to
// high; fallback when it is unset, empty or anything else.
std::int64_t MillisFromEnvironment(const char* name, std::int64_t fallback, std::int64_t low, std::int64_t high);

}  // namespace platform
