// The process entry: the editor on the terminal it was started in. The
// terminal is taken over for the whole run and given back on every way out;
// every way out comes back here, so everything on the way is unwound first.
// The terminal backend (and with it the signal handlers) lasts until the
// end, so a signal during the emergency save is only noted.
#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>

#include "commands/files/emergency.h"
#include "pc/backend.h"
#include "platform/signals.h"
#include "platform/terminal.h"
#include "program/mainprog.h"

int main() {
  // A crash saves too: the handler writes the sequence with what is made ready here.
  files::PrepareCrashSave();
  platform::signals::SetCrashSave(files::CrashSave);
  std::unique_ptr<platform::TerminalBackend> terminal;
  try {
    terminal = std::make_unique<platform::TerminalBackend>();
  } catch (const platform::TerminalError& e) {
    std::fprintf(stderr, "nucleopad: %s\n", e.what());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "nucleopad: internal error: %s\n", e.what());
    return 1;
  } catch (...) {
    std::fputs("nucleopad: internal error\n", stderr);
    return 1;
  }
  pc::SetBackend(terminal.get());
  try {
    return core::MainProgram();
  } catch (const pc::SessionEnded& end) {
    // Ended from outside (a signal, a closed terminal): nothing typed is
    // lost. The save comes first, so that nothing on the terminal can hold
    // it up; the terminal is then given back and the file named.
    const std::optional<std::string> saved = files::EmergencySave();
    if (!end.TerminalGone) {
      terminal->Restore();
      files::ReportSave(saved);
    }
  } catch (const std::exception& e) {
    // An error no one foresaw still loses nothing typed.
    const std::optional<std::string> saved = files::EmergencySave();
    terminal->Restore();
    std::fprintf(stderr, "nucleopad: internal error: %s\n", e.what());
    files::ReportSave(saved);
  } catch (...) {
    const std::optional<std::string> saved = files::EmergencySave();
    terminal->Restore();
    std::fputs("nucleopad: internal error\n", stderr);
    files::ReportSave(saved);
  }
  return 1;
}
