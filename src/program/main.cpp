// The process entry: the editor on the terminal it was started in. The
// terminal is taken over for the whole run and given back on every way out;
// every way out comes back here, so everything on the way is unwound first.
#include <csignal>
#include <cstdio>
#include <exception>

#include "commands/files/emergency.h"
#include "pc/backend.h"
#include "platform/terminal.h"
#include "program/mainprog.h"

int main() {
  try {
    platform::TerminalBackend terminal;
    pc::SetBackend(&terminal);
    terminal.PrepareSound();
    try {
      return core::MainProgram();
    } catch (const pc::SessionEnded& end) {
      // Ended from outside (a closed terminal, a shutdown): nothing typed is lost.
      if (end.TerminalGone) {
        files::EmergencySave();
      } else {
        terminal.Restore();
        files::SaveAndReport();
      }
      return 1;
    }
  } catch (const platform::TerminalError& e) {
    std::fprintf(stderr, "nucleopad: %s\n", e.what());
  } catch (const std::exception& e) {
    // The terminal has been given back while the stack unwound.
    std::fprintf(stderr, "nucleopad: internal error: %s\n", e.what());
    files::SaveAndReport();  // an error no one foresaw still loses nothing typed
  } catch (...) {
    std::fputs("nucleopad: internal error\n", stderr);
    files::SaveAndReport();
  }
  return 1;
}
