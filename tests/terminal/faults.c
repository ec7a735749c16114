/* Faults on demand for the real-terminal tests, loaded into the editor with
 * LD_PRELOAD; the editor itself has no trigger of any kind. Written in C, so
 * that loading it brings no second C++ runtime into the editor.
 *
 *   NUCLEOPAD_FAULT=segv|bus|ill|fpe|abrt|trap
 *       the read that brings the editor a Ctrl-\ (byte 0x1c) from its
 *       terminal faults in that way: a write through a null pointer, a read
 *       of a mapped file cut short, an undefined instruction, a division by
 *       zero, abort(), a breakpoint instruction.
 *   NUCLEOPAD_HOLD=FILE
 *       the first fsync creates FILE and waits until it is removed (at most
 *       20 s): a save held in the middle, for signals to arrive during it.
 *   NUCLEOPAD_SIGNAL_LOG=FILE
 *       every signal that reaches a handler the editor installed is noted in
 *       FILE, a line each, before the handler runs: its number and name, how
 *       it was sent, and by which process (its number, name, command line
 *       and parent), for a test to say what ended the editor. The programs
 *       the editor starts load none of this.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdbool.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

typedef ssize_t (*ReadFn)(int, void*, size_t);
typedef int (*FsyncFn)(int);
typedef int (*SigactionFn)(int, const struct sigaction*, struct sigaction*);

static ReadFn RealRead;
static FsyncFn RealFsync;
static SigactionFn RealSigaction;
static const char* Fault;
static const char* Hold;
static bool Held;
static int SignalLog = -1;

/* Copied, not cast: ISO C has no conversion from data to function pointers. */
static void Next(const char* name, void* fn, size_t size) {
  void* next = dlsym(RTLD_NEXT, name);
  memcpy(fn, &next, size);
}

__attribute__((constructor)) static void Setup(void) {
  Next("read", &RealRead, sizeof RealRead);
  Next("fsync", &RealFsync, sizeof RealFsync);
  Next("sigaction", &RealSigaction, sizeof RealSigaction);
  Fault = getenv("NUCLEOPAD_FAULT");
  Hold = getenv("NUCLEOPAD_HOLD");
  const char* log = getenv("NUCLEOPAD_SIGNAL_LOG");
  if (log != NULL) {
    SignalLog = open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    unsetenv("NUCLEOPAD_SIGNAL_LOG");
    unsetenv("LD_PRELOAD");
  }
}

/* A fault of the kind named, for real: the processor or the C library
 * raises the signal, nobody sends it. */
__attribute__((noinline, no_sanitize("undefined"))) static void FaultNow(const char* kind) {
  if (strcmp(kind, "segv") == 0) {
    *(volatile int*)NULL = 1;
  } else if (strcmp(kind, "bus") == 0) {
    char name[] = "/tmp/nucleopad-fault-XXXXXX";
    const int fd = mkstemp(name);
    unlink(name);
    if (ftruncate(fd, 4096) == 0) {
      void* page = mmap(NULL, 4096, PROT_READ, MAP_SHARED, fd, 0);
      if (page != MAP_FAILED && ftruncate(fd, 0) == 0) (void)*(volatile char*)page;
    }
  } else if (strcmp(kind, "ill") == 0) {
    __builtin_trap();
  } else if (strcmp(kind, "fpe") == 0) {
    volatile int zero = 0;
    volatile int one = 1;
    one = one / zero;
  } else if (strcmp(kind, "abrt") == 0) {
    abort();
  } else if (strcmp(kind, "trap") == 0) {
#if defined(__x86_64__) || defined(__i386__)
    __asm__ volatile("int3");
#else
    __builtin_debugtrap();
#endif
  }
}

ssize_t read(int fd, void* buffer, size_t size) {
  const ssize_t n = RealRead(fd, buffer, size);
  if (Fault != NULL && n > 0 && memchr(buffer, 0x1c, (size_t)n) != NULL && isatty(fd)) FaultNow(Fault);
  return n;
}

int fsync(int fd) {
  if (Hold != NULL && !Held) {
    Held = true;
    const int marker = open(Hold, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (marker >= 0) close(marker);
    const struct timespec step = {0, 10 * 1000 * 1000};
    for (int i = 0; i < 2000 && access(Hold, F_OK) == 0; ++i) nanosleep(&step, NULL);
  }
  return RealFsync(fd);
}

/* ---- The signal log: only calls a signal handler may make. */

/* A line being put together, cut at its end. */
typedef struct {
  char Text[1024];
  size_t Length;
} Line;

static void Add(Line* line, const char* text, size_t length) {
  for (size_t i = 0; i < length && line->Length < sizeof line->Text - 1; ++i) line->Text[line->Length++] = text[i];
}
static void AddText(Line* line, const char* text) { Add(line, text, strlen(text)); }
static void AddNumber(Line* line, long n) {
  char digits[24];
  size_t count = 0;
  unsigned long u = n < 0 ? 0UL - (unsigned long)n : (unsigned long)n;
  do {
    digits[sizeof digits - 1 - count++] = (char)('0' + u % 10);
    u /= 10;
  } while (u > 0);
  if (n < 0) digits[sizeof digits - 1 - count++] = '-';
  Add(line, digits + sizeof digits - count, count);
}

/* A file of /proc/PID, as much as fits, the NULs and the line end as blanks. */
static void AddProcFile(Line* line, long pid, const char* file) {
  char path[64];
  Line name = {.Length = 0};
  AddText(&name, "/proc/");
  AddNumber(&name, pid);
  AddText(&name, "/");
  AddText(&name, file);
  memcpy(path, name.Text, name.Length);
  path[name.Length] = '\0';
  char text[256];
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  const ssize_t n = fd >= 0 ? read(fd, text, sizeof text) : -1;
  if (fd >= 0) close(fd);
  if (n <= 0) {
    AddText(line, "?");
    return;
  }
  size_t length = (size_t)n;
  while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\0')) --length;
  for (size_t i = 0; i < length; ++i)
    if (text[i] == '\0' || text[i] == '\n') text[i] = ' ';
  Add(line, text, length);
}

/* The parent of a process, from the fourth field of its stat. */
static long ParentOf(long pid) {
  Line stat = {.Length = 0};
  AddProcFile(&stat, pid, "stat");
  stat.Text[stat.Length] = '\0';
  const char* after = strrchr(stat.Text, ')');
  if (after == NULL || after[1] != ' ' || after[2] == '\0' || after[3] != ' ') return 0;
  long parent = 0;
  for (const char* c = after + 4; *c >= '0' && *c <= '9'; ++c) parent = parent * 10 + (*c - '0');
  return parent;
}

static const char* HowSent(int code) {
  switch (code) {
    case SI_USER: return "kill";
    case SI_TKILL: return "tkill";
    case SI_QUEUE: return "sigqueue";
    case SI_KERNEL: return "the kernel";
    default: return NULL;
  }
}

static void NoteSignal(int sig, const siginfo_t* info) {
  Line line = {.Length = 0};
  AddText(&line, "pid ");
  AddNumber(&line, getpid());
  AddText(&line, " got signal ");
  AddNumber(&line, sig);
  AddText(&line, " (");
  AddText(&line, sigabbrev_np(sig) ? sigabbrev_np(sig) : "?");
  AddText(&line, ")");
  const char* how = HowSent(info->si_code);
  if (how != NULL) {
    AddText(&line, " by ");
    AddText(&line, how);
  } else {
    AddText(&line, " code ");
    AddNumber(&line, info->si_code);
  }
  if (info->si_code == SI_USER || info->si_code == SI_TKILL || info->si_code == SI_QUEUE || sig == SIGCHLD) {
    const long from = info->si_pid;
    AddText(&line, " from pid ");
    AddNumber(&line, from);
    AddText(&line, " (");
    AddProcFile(&line, from, "comm");
    AddText(&line, ": ");
    AddProcFile(&line, from, "cmdline");
    const long parent = ParentOf(from);
    AddText(&line, "; parent ");
    AddNumber(&line, parent);
    AddText(&line, " ");
    AddProcFile(&line, parent, "comm");
    AddText(&line, ")");
  }
  AddText(&line, "\n");
  ssize_t written = write(SignalLog, line.Text, line.Length);
  (void)written;
}

/* The editor's own handlers, each called after the note. */
static struct sigaction Theirs[NSIG];
static volatile sig_atomic_t Wrapped[NSIG];

static void Noted(int sig, siginfo_t* info, void* context) {
  const int savedErrno = errno;
  NoteSignal(sig, info);
  errno = savedErrno;
  if (Theirs[sig].sa_flags & SA_SIGINFO)
    Theirs[sig].sa_sigaction(sig, info, context);
  else
    Theirs[sig].sa_handler(sig);
}

int sigaction(int sig, const struct sigaction* act, struct sigaction* old) {
  if (SignalLog < 0 || sig <= 0 || sig >= NSIG) return RealSigaction(sig, act, old);
  const struct sigaction before = Theirs[sig];
  const bool wasWrapped = Wrapped[sig];
  const bool handler =
      act != NULL && ((act->sa_flags & SA_SIGINFO) != 0 || (act->sa_handler != SIG_DFL && act->sa_handler != SIG_IGN));
  struct sigaction ours;
  if (handler) {
    Theirs[sig] = *act;
    ours = *act;
    ours.sa_flags |= SA_SIGINFO;
    ours.sa_sigaction = Noted;
  }
  const int done = RealSigaction(sig, handler ? &ours : act, old);
  if (done != 0) {
    Theirs[sig] = before;
    return done;
  }
  if (act != NULL) Wrapped[sig] = handler;
  if (old != NULL && wasWrapped) *old = before;
  return done;
}
