// Holds the backend the program runs on.
#include "platform/backend.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {
Backend* Installed = nullptr;
}

void SetBackend(Backend* backend) { Installed = backend; }

Backend& Current() {
  if (Installed == nullptr) {
    std::fputs("nucleopad: no console backend installed\n", stderr);
    std::abort();
  }
  return *Installed;
}

}  // namespace platform
