/*
 * Formats an integer, keeping the leading characters: 12345 at capacity 3 gives "123".
 */
#include "editor/convert.h"

namespace core {

std::string IntToText(std::int32_t value, std::size_t capacity) {
  return std::to_string(value).substr(0, capacity);
}

}  // namespace core
