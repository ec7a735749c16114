// The build's version and the file identity that goes with it.
#include "speech/protocol/build.h"

#include <sys/stat.h>

#include <cstdio>

#ifndef NUCLEOPAD_VERSION
#define NUCLEOPAD_VERSION "0"
#endif

namespace speech::protocol {

// Joins the compiled-in version with a file's stat data into one line of text, which stays the
// same only while the file is neither replaced nor modified.
const char* ProjectVersion() { return NUCLEOPAD_VERSION; }

std::string BuildOf(const std::string& file) {
  struct stat st {};
  if (stat(file.c_str(), &st) != 0) return {};
  char text[96];
  // Nanoseconds are padded to nine digits, so 5 ns prints as .000000005 rather than .5.
  std::snprintf(text, sizeof(text), "%s %llx:%llx:%lld.%09ld:%lld", ProjectVersion(),
                static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino),
                static_cast<long long>(st.st_mtim.tv_sec), static_cast<long>(st.st_mtim.tv_nsec),
                static_cast<long long>(st.st_size));
  return text;
}

}  // namespace speech::protocol
