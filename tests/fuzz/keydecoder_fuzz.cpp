// libFuzzer target: the key decoder over raw terminal bytes.
#include <cstdio>
#include <cstdlib>

#include "fuzz/keydecoder_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error = fuzzcheck::CheckKeyDecoder(data, size);
  if (!error.empty()) {
    std::fprintf(stderr, "key decoder: %s\n", error.c_str());
    std::abort();
  }
  return 0;
}
