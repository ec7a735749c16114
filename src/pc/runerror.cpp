/*
 * Gives the terminal back before printing, then flushes the line and hands the code to the caller.
 */
#include "pc/runerror.h"

#include <cstdio>

#include "pc/backend.h"

namespace pc {

int ReportRunError(const RunError& error) {
  Current().Restore();
  std::printf("Runtime error %03d at %04X:%04X.\r\n", error.Code, error.Site.Segment, error.Site.Offset);
  std::fflush(stdout);
  return error.Code;
}

}  // namespace pc
