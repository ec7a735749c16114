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

constexpr std::array<int, 7> NotedSignals = {SIGWINCH, SIGTSTP, SIGCONT, SIGCHLD, SIGTERM, SIGINT, SIGHUP};
constexpr std::array<int, 6> CrashSignals = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGQUIT};

struct Saved {
  int Signal;
  struct sigaction Action;
};
std::array<Saved, NotedSignals.size() + CrashSignals.size()> Previous{};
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

void Crash(int sig) {
  if (CrashRestores) {
    tcsetattr(CrashFd, TCSANOW, &CrashTermios);
    std::size_t done = 0;
    const auto length = static_cast<std::size_t>(CrashLength);
    while (done < length) {
      ssize_t n = write(CrashFd, CrashBytes.data() + done, length - done);
      if (n <= 0 && errno != EINTR) break;
      if (n > 0) done += static_cast<std::size_t>(n);
    }
  }
  // The handler was reset to the default on entry (SA_RESETHAND); the signal
  // now does what it would have done without us.
  signal(sig, SIG_DFL);
  raise(sig);
}

bool SetAction(int sig, void (*handler)(int), int flags, Saved& previous) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  previous.Signal = sig;
  return sigaction(sig, &action, &previous.Action) == 0;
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

  std::size_t i = 0;
  bool ok = true;
  for (int sig : NotedSignals) {
    // SIGCHLD only for children that end; a stopped one is no news.
    const int flags = SA_RESTART | (sig == SIGCHLD ? SA_NOCLDSTOP : 0);
    ok = SetAction(sig, Note, flags, Previous[i++]) && ok;
  }
  for (int sig : CrashSignals) ok = SetAction(sig, Crash, SA_RESETHAND | SA_NODEFER | SA_ONSTACK, Previous[i++]) && ok;
  Installed = true;
  if (!ok) Uninstall();
  return ok;
}

void IgnoreWriteSignals() {
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}

void Uninstall() {
  if (!Installed) return;
  CrashRestores = 0;
  for (const Saved& saved : Previous) sigaction(saved.Signal, &saved.Action, nullptr);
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

void SetCrashOutput(std::string_view bytes) {
  CrashLength = 0;
  const std::size_t n = bytes.size() < CrashBytes.size() ? bytes.size() : CrashBytes.size();
  std::memcpy(CrashBytes.data(), bytes.data(), n);
  CrashLength = static_cast<sig_atomic_t>(n);
}

void SetCrashRestores(bool restores) { CrashRestores = restores ? 1 : 0; }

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
