// The process entry: the editor on the terminal it was started in. The
// terminal is taken over for the whole run and given back on every way out.
#include <cstdio>
#include <exception>

#include "core/mainprog.h"
#include "platform/terminal.h"

int main() {
  try {
    platform::TerminalBackend terminal;
    platform::SetBackend(&terminal);
    return core::MainProgram();
  } catch (const platform::TerminalError& e) {
    std::fprintf(stderr, "nucleopad: %s\n", e.what());
  } catch (const std::exception& e) {
    // The terminal has been given back while the stack unwound.
    std::fprintf(stderr, "nucleopad: internal error: %s\n", e.what());
  }
  return 1;
}
