// Holds the backend the program runs on.
#include "pc/backend.h"

#include <cstdio>
#include <cstdlib>

namespace pc {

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

}  // namespace pc
