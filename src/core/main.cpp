// The process entry: the editor on the terminal it was started in. The
// terminal is taken over for the whole run and given back on every way out.
#include <cstdio>
#include <exception>

#include "core/mainprog.h"
#include "files/emergency.h"
#include "platform/terminal.h"

namespace {

// An error the editor did not foresee still loses nothing typed.
void SaveAfterFailure() {
  if (auto saved = files::EmergencySave())
    std::fprintf(stderr, "nucleopad: the unsaved sequence was written to %s\n", saved->c_str());
}

}  // namespace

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
    SaveAfterFailure();
  } catch (...) {
    std::fputs("nucleopad: internal error\n", stderr);
    SaveAfterFailure();
  }
  return 1;
}
