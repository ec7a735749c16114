// The signals a full-screen terminal program has to answer, for the terminal
// backend. The handlers only note what arrived and wake a pipe; the backend
// acts on the notes when it next waits. Crash signals are the exception:
// their handler gives the terminal back itself, with async-signal-safe calls
// only, and then lets the signal kill the process as it would have.
#pragma once

#include <termios.h>

#include <string_view>

namespace platform::signals {

// What has arrived since the last Take.
struct Pending {
  bool Resize = false;    // SIGWINCH
  bool Suspend = false;   // SIGTSTP
  bool Continue = false;  // SIGCONT
  bool Child = false;     // SIGCHLD
  int Terminate = 0;      // SIGTERM, SIGINT or SIGHUP (a hangup wins), else 0
};

// Installs every handler; a crash then sets the terminal on ttyFd back to
// saved and writes the bytes of SetCrashOutput. False if it cannot be done.
bool Install(int ttyFd, const termios& saved);
// For the whole process, from its start: a write to a pipe whose reader has
// gone (SIGPIPE) or past a file-size limit (SIGXFSZ, ulimit -f) fails with
// EPIPE or EFBIG, which the save reports, instead of ending the program.
// Child programs start with the default actions again.
void IgnoreWriteSignals();

// Puts back the handlers that were there before Install.
void Uninstall();

// Readable whenever a handler has run since the last Take.
int WakeFd();
Pending Take();

// The bytes a crash writes to the terminal (leave the alternate screen,
// plain attributes, cursor shown); at most 512.
void SetCrashOutput(std::string_view bytes);
// Whether a crash is to touch the terminal at all: not before it is set up,
// not once it has been given back, not after a hangup.
void SetCrashRestores(bool restores);

// Stops the process as SIGTSTP would have; returns once it is continued.
void StopSelf();

}  // namespace platform::signals
