// The run-time error report: the terminal is given back, then one line
// "Runtime error NNN at SSSS:OOOO." on standard output, and the process ends
// with the error code.
#pragma once

#include <cstdint>

namespace platform {

// Fixed locations of the operations that can end the program.
struct ErrorSite {
  std::uint16_t Segment;
  std::uint16_t Offset;
};
inline constexpr ErrorSite SiteOpenWindow{0x0001, 0x02A6};
inline constexpr ErrorSite SiteMain{0x0000, 0x0034};

inline constexpr int HeapExhausted = 203;

[[noreturn]] void RunError(int code, ErrorSite site);

}  // namespace platform
