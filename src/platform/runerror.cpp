/*
 * Reports a fatal error on the restored terminal, then ends the process without unwinding.
 */
#include "platform/runerror.h"

#include <cstdio>
#include <cstdlib>

#include "platform/backend.h"

namespace platform {

void RunError(int code, ErrorSite site) {
  Current().Restore();
  std::printf("Runtime error %03d at %04X:%04X.\r\n", code, site.Segment, site.Offset);
  // _Exit need not flush stdio buffers.
  std::fflush(stdout);
  std::_Exit(code);
}

}  // namespace platform
