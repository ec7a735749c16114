/* Preloaded into PLAYMODL and what it starts by a test: while the file named
 * by PLAYMODL_FORK_FAILS exists, fork fails (EAGAIN, as at a process limit)
 * in the speech server's espeak-ng helper (the process named
 * playmodl-espeak), and in no other. Written in C, so that loading it brings
 * no second C++ runtime along. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

typedef pid_t (*ForkFn)(void);

pid_t fork(void) {
  static ForkFn real;
  if (real == NULL) {
    void* next = dlsym(RTLD_NEXT, "fork");
    memcpy(&real, &next, sizeof(real));
  }
  const char* flag = getenv("PLAYMODL_FORK_FAILS");
  if (flag != NULL && access(flag, F_OK) == 0) {
    char comm[32] = {0};
    const int fd = open("/proc/self/comm", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      if (read(fd, comm, sizeof(comm) - 1) < 0) comm[0] = '\0';
      close(fd);
    }
    if (strcmp(comm, "playmodl-espeak\n") == 0) {
      errno = EAGAIN;
      return -1;
    }
  }
  return real();
}
