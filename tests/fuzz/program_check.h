// Runs the whole editor over a fuzzer's bytes taken as keys, and checks at
// every key read that the editor is in a state it may be in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzcheck {

// Empty when every check held; otherwise what went wrong, at which key.
std::string CheckProgram(const std::uint8_t* data, std::size_t size);

}  // namespace fuzzcheck
