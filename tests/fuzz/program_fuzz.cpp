// libFuzzer target: the whole editor over key sequences.
#include <cstdio>
#include <cstdlib>

#include "fuzz/program_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error = fuzzcheck::CheckProgram(data, size);
  if (!error.empty()) {
    std::fprintf(stderr, "invariant broken: %s\n", error.c_str());
    std::abort();
  }
  return 0;
}
