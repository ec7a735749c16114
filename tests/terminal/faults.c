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
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdbool.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

typedef ssize_t (*ReadFn)(int, void*, size_t);
typedef int (*FsyncFn)(int);

static ReadFn RealRead;
static FsyncFn RealFsync;
static const char* Fault;
static const char* Hold;
static bool Held;

__attribute__((constructor)) static void Setup(void) {
  /* Copied, not cast: ISO C has no conversion from data to function pointers. */
  void* next = dlsym(RTLD_NEXT, "read");
  memcpy(&RealRead, &next, sizeof next);
  next = dlsym(RTLD_NEXT, "fsync");
  memcpy(&RealFsync, &next, sizeof next);
  Fault = getenv("NUCLEOPAD_FAULT");
  Hold = getenv("NUCLEOPAD_HOLD");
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
