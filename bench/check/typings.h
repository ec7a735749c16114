// Typings for the benchmarks of checking: random bases, the same for a seed.
#pragma once

#include <cstdint>
#include <string>

inline std::string Bases(std::uint32_t seed, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    seed = seed * 1103515245u + 12345u;
    out += "ACGT"[(seed >> 16) % 4];
  }
  return out;
}
