// Feeds a fuzzer's bytes to the key decoder in pieces and at times the bytes
// themselves choose, and checks what comes out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzcheck {

// Empty when every check held; otherwise what went wrong.
std::string CheckKeyDecoder(const std::uint8_t* data, std::size_t size);

}  // namespace fuzzcheck
