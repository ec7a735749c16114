// The process entry: the editor on the terminal it was started in. The
// terminal is taken over for the whole run and given back on every way out.
#include <cstdio>
#include <exception>

#include "core/mainprog.h"
#include "files/emergency.h"
#include "platform/terminal.h"

int main() {
  try {
    platform::TerminalBackend terminal;
    platform::SetBackend(&terminal);
    // Ended from outside (a closed terminal, a shutdown): nothing typed is lost.
    terminal.SetTerminateHook(files::SaveOnTermination);
    return core::MainProgram();
  } catch (const platform::TerminalError& e) {
    std::fprintf(stderr, "nucleopad: %s\n", e.what());
  } catch (const std::exception& e) {
    // The terminal has been given back while the stack unwound.
    std::fprintf(stderr, "nucleopad: internal error: %s\n", e.what());
    files::SaveAndReport();  // an error no one foresaw still loses nothing typed
  } catch (...) {
    std::fputs("nucleopad: internal error\n", stderr);
    files::SaveAndReport();  // an error no one foresaw still loses nothing typed
  }
  return 1;
}
