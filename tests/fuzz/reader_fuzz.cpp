// libFuzzer target: the readers over any bytes, and what they read saved back.
#include <cstdio>
#include <cstdlib>

#include "fuzz/reader_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error = fuzzcheck::CheckReader(data, size);
  if (!error.empty()) {
    std::fprintf(stderr, "invariant broken: %s\n", error.c_str());
    std::abort();
  }
  return 0;
}
