// Signal handling for the terminal backend: a self-pipe the waits poll on,
// flags for what arrived, and the crash handler that gives the terminal back.
#include "platform/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstring>

namespace platform::signals {

namespace {

volatile sig_atomic_t ResizeSeen = 0;
volatile sig_atomic_t SuspendSeen = 0;
volatile sig_atomic_t ContinueSeen = 0;
volatile sig_atomic_t ChildSeen = 0;
volatile sig_atomic_t TerminateSeen = 0;

int PipeRead = -1;
int PipeWrite = -1;

// What a crash needs, fixed before any crash can use it.
int CrashFd = -1;
termios CrashTermios{};
std::array<char, 512> CrashBytes{};
volatile sig_atomic_t CrashLength = 0;
volatile sig_atomic_t CrashRestores = 0;
CrashSave CrashSaver = nullptr;
std::array<char, 1024> CrashReport{};
volatile sig_atomic_t Crashing = 0;
volatile sig_atomic_t ChildGroup = 0;

// Noted for what they are.
constexpr std::array<int, 4> EventSignals = {SIGWINCH, SIGTSTP, SIGCONT, SIGCHLD};
// Noted as a request to end: every signal whose default ends the process,
// except the crash signals below and SIGPIPE and SIGXFSZ, which only a
// failing write brings and which are left to the code that writes. The
// real-time signals are added when the handlers are installed; their range
// is only known then.
constexpr std::array<int, 13> EndSignals = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGUSR1, SIGUSR2, SIGALRM,
                                            SIGPWR,  SIGVTALRM, SIGPROF, SIGXCPU, SIGSTKFLT, SIGIO};
// A fault in the program itself, or the same signals sent from outside.
constexpr std::array<int, 7> CrashSignals = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGSYS, SIGTRAP};

struct Saved {
  int Signal;
  struct sigaction Action;
};
std::array<Saved, NSIG> Previous{};
std::size_t PreviousCount = 0;
bool Installed = false;

// A crash may come from running out of stack; its handler needs its own.
alignas(16) std::array<std::byte, 64 * 1024> CrashStack{};

void Note(int sig) {
  const int savedErrno = errno;
  switch (sig) {
    case SIGWINCH: ResizeSeen = 1; break;
    case SIGTSTP: SuspendSeen = 1; break;
    case SIGCONT: ContinueSeen = 1; break;
    case SIGCHLD: ChildSeen = 1; break;
    default:
      if (TerminateSeen != SIGHUP) TerminateSeen = sig;
      break;
  }
  const char byte = 0;
  [[maybe_unused]] ssize_t n = write(PipeWrite, &byte, 1);  // a full pipe already wakes the reader
  errno = savedErrno;
}

void WriteFully(int fd, const char* bytes, std::size_t length) {
  std::size_t done = 0;
  while (done < length) {
    const ssize_t n = write(fd, bytes + done, length - done);
    if (n <= 0 && errno != EINTR) break;
    if (n > 0) done += static_cast<std::size_t>(n);
  }
}

void Crash(int sig) {
  std::size_t report = 0;
  // A second crash while the first is handled (in the save itself) only
  // gives the terminal back.
  if (!Crashing) {
    Crashing = 1;
    if (ChildGroup > 0) kill(-static_cast<pid_t>(ChildGroup), SIGKILL);
    if (CrashSaver != nullptr) report = CrashSaver(CrashReport.data(), CrashReport.size());
    if (report > CrashReport.size()) report = 0;
  }
  if (CrashRestores) {
    CrashRestores = 0;
    tcsetattr(CrashFd, TCSANOW, &CrashTermios);
    WriteFully(CrashFd, CrashBytes.data(), static_cast<std::size_t>(CrashLength));
  }
  WriteFully(STDERR_FILENO, CrashReport.data(), report);
  // The handler was reset to the default on entry (SA_RESETHAND); the signal
  // now does what it would have done without us.
  signal(sig, SIG_DFL);
  raise(sig);
}

bool SetAction(int sig, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  if (PreviousCount == Previous.size()) return false;
  Saved& previous = Previous[PreviousCount];
  previous.Signal = sig;
  if (sigaction(sig, &action, &previous.Action) != 0) return false;
  ++PreviousCount;
  return true;
}

}  // namespace

bool Install(int ttyFd, const termios& saved) {
  if (Installed) return false;
  int fds[2];
  if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return false;
  PipeRead = fds[0];
  PipeWrite = fds[1];
  CrashFd = ttyFd;
  CrashTermios = saved;
  CrashRestores = 0;

  stack_t stack{};
  stack.ss_sp = CrashStack.data();
  stack.ss_size = CrashStack.size();
  sigaltstack(&stack, nullptr);

  // A write to a pipe whose reader has gone, or beyond the file size limit,
  // is to fail with EPIPE or EFBIG and be reported, not to kill the editor.
  // They stay ignored after Uninstall: the emergency save comes after it.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);

  PreviousCount = 0;
  bool ok = true;
  for (int sig : EventSignals) {
    // SIGCHLD only for children that end; a stopped one is no news.
    const int flags = SA_RESTART | (sig == SIGCHLD ? SA_NOCLDSTOP : 0);
    ok = SetAction(sig, Note, flags) && ok;
  }
  for (int sig : EndSignals) ok = SetAction(sig, Note, SA_RESTART) && ok;
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) ok = SetAction(sig, Note, SA_RESTART) && ok;
  for (int sig : CrashSignals) ok = SetAction(sig, Crash, SA_RESETHAND | SA_NODEFER | SA_ONSTACK) && ok;
  Installed = true;
  if (!ok) Uninstall();
  return ok;
}

void Uninstall() {
  if (!Installed) return;
  CrashRestores = 0;
  for (std::size_t i = 0; i < PreviousCount; ++i) sigaction(Previous[i].Signal, &Previous[i].Action, nullptr);
  PreviousCount = 0;
  close(PipeRead);
  close(PipeWrite);
  PipeRead = PipeWrite = -1;
  ResizeSeen = 0;
  SuspendSeen = 0;
  ContinueSeen = 0;
  ChildSeen = 0;
  TerminateSeen = 0;
  Installed = false;
}

int WakeFd() { return PipeRead; }

Pending Take() {
  std::array<char, 64> sink;
  while (read(PipeRead, sink.data(), sink.size()) > 0) {
  }
  Pending p;
  // Each flag is cleared before it is acted on, so a signal arriving now is
  // seen again at the next wait rather than lost.
  if (ResizeSeen) { ResizeSeen = 0; p.Resize = true; }
  if (SuspendSeen) { SuspendSeen = 0; p.Suspend = true; }
  if (ContinueSeen) { ContinueSeen = 0; p.Continue = true; }
  if (ChildSeen) { ChildSeen = 0; p.Child = true; }
  if (TerminateSeen) { p.Terminate = TerminateSeen; TerminateSeen = 0; }
  return p;
}

int TerminatePending() {
  std::array<char, 64> sink;
  while (read(PipeRead, sink.data(), sink.size()) > 0) {
  }
  return TerminateSeen;
}

void SetCrashOutput(std::string_view bytes) {
  CrashLength = 0;
  const std::size_t n = bytes.size() < CrashBytes.size() ? bytes.size() : CrashBytes.size();
  std::memcpy(CrashBytes.data(), bytes.data(), n);
  CrashLength = static_cast<sig_atomic_t>(n);
}

void SetCrashRestores(bool restores) { CrashRestores = restores ? 1 : 0; }

void SetCrashSave(CrashSave save) { CrashSaver = save; }

void SetChildGroup(pid_t group) { ChildGroup = static_cast<sig_atomic_t>(group); }

void StopSelf() {
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction ours {};
  sigaction(SIGTSTP, &stop, &ours);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
  raise(SIGTSTP);  // stops here until SIGCONT (the kernel ignores it in an orphaned process group)
  sigaction(SIGTSTP, &ours, nullptr);
}

}  // namespace platform::signals
