// The run-time error report of the PC program: the terminal is given back,
// then one line "Runtime error NNN at SSSS:OOOO." on standard output, and the
// process ends with the error code.
//
// An operation that fails so throws RunError; the main program catches it,
// reports it and returns the code, so everything on the way is unwound.
#pragma once

#include <cstdint>

namespace pc {

// Fixed locations of the operations that can end the program.
struct ErrorSite {
  std::uint16_t Segment;
  std::uint16_t Offset;
};
inline constexpr ErrorSite SiteOpenWindow{0x0001, 0x02A6};
inline constexpr ErrorSite SiteMain{0x0000, 0x0034};

inline constexpr int HeapExhausted = 203;

struct RunError {
  int Code;
  ErrorSite Site;
};

// Gives the terminal back through the installed backend, writes the report
// line and returns the code for the process to exit with.
int ReportRunError(const RunError& error);

}  // namespace pc
