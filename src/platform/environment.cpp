/*
 * Parses a bounded decimal setting from the environment, giving the caller's fallback for whatever
 * fails a check.
 */
#include "platform/environment.h"

#include <cerrno>
#include <cstdlib>

namespace platform {

std::int64_t MillisFromEnvironment(const char* name, std::int64_t fallback, std::int64_t low, std::int64_t high) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return fallback;
  char* end = nullptr;
  // strtoll leaves errno alone on success, so a stale error would reject a good value.
  errno = 0;
  const long long ms = std::strtoll(value, &end, 10);
  return *end == '\0' && errno == 0 && ms >= low && ms <= high ? ms : fallback;
}

}  // namespace platform
