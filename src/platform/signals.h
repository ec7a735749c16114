// The signals a full-screen terminal program has to answer, for the terminal
// backend. The handlers only note what arrived and wake a pipe; the backend
// acts on the notes when it next waits. Every signal whose default would end
// the process is noted so, as a request to end; the handlers stay until
// Uninstall, so a second such signal while the program is ending (during its
// emergency save) is noted too, and cannot cut the ending short.
//
// Crash signals are the exception: their handler saves what it can (the
// routine of SetCrashSave), ends the running child program, gives the
// terminal back itself, with async-signal-safe calls only, and then lets the
// signal kill the process as it would have.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <cstddef>
#include <string_view>

namespace platform::signals {

// What has arrived since the last Take.
struct Pending {
  bool Resize = false;    // SIGWINCH
  bool Suspend = false;   // SIGTSTP
  bool Continue = false;  // SIGCONT
  bool Child = false;     // SIGCHLD
  // A signal whose default ends the process: SIGTERM, SIGINT, SIGHUP,
  // SIGQUIT, SIGUSR1, SIGALRM, the real-time signals ... (a hangup wins), else 0.
  int Terminate = 0;
};

// Installs every handler; a crash then sets the terminal on ttyFd back to
// saved and writes the bytes of SetCrashOutput. False if it cannot be done.
// SIGPIPE and SIGXFSZ are ignored from then on, so that a failing write
// returns its error.
bool Install(int ttyFd, const termios& saved);
// Puts back the handlers that were there before Install.
void Uninstall();

// Readable whenever a handler has run since the last Take (or TerminatePending).
int WakeFd();
Pending Take();
// The terminating signal that has arrived since the last Take (as Take would
// report it), else 0, without taking it: the note stays for Take. Empties the
// wake pipe, so that a wait on WakeFd sleeps until the next signal.
int TerminatePending();

// The bytes a crash writes to the terminal (leave the alternate screen,
// plain attributes, cursor shown); at most 512.
void SetCrashOutput(std::string_view bytes);
// Whether a crash is to touch the terminal at all: not before it is set up,
// not once it has been given back, not after a hangup.
void SetCrashRestores(bool restores);

// A save for a crash, run by the crash handler before it gives the terminal
// back. It may make async-signal-safe calls only, on memory prepared before
// (no allocation, no stdio). It may leave a line for standard error in
// report (at most capacity bytes) and returns its length; the handler writes
// it once the terminal is back.
using CrashSave = std::size_t (*)(char* report, std::size_t capacity);
void SetCrashSave(CrashSave save);

// The process group of the running child program (0: none); a crash kills it.
void SetChildGroup(pid_t group);

// Stops the process as SIGTSTP would have; returns once it is continued.
void StopSelf();

}  // namespace platform::signals
