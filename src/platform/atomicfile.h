// Writing a whole file so that a failure never leaves it half-written: the
// bytes go to a new file beside the target, which is renamed over the target
// only after every byte is written, flushed and the file closed. Nothing here
// touches the screen or the editor state.
#pragma once

#include <string>
#include <string_view>

namespace files {

enum class WriteMode {
  // An existing file is replaced and keeps its permission bits and owner. A
  // symbolic link is followed to the file it points at and stays a link. A
  // target that is not a regular file (a device, a pipe) is written in place.
  Replace,
  // The name must not exist yet, not even as a dangling link; nothing that
  // exists is ever touched.
  CreateNew,
};

struct WriteOutcome {
  int Errno = 0;  // 0 when the file holds every byte
  bool Ok() const { return Errno == 0; }
  std::string Reason() const;  // the system's own text for Errno
};

// Uses the heap for the names it builds, so it is not for a signal handler.
WriteOutcome WriteWholeFile(const std::string& name, std::string_view bytes, WriteMode mode);

}  // namespace files
