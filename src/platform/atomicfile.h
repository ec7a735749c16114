// Writing a whole file so that a failure never leaves it half-written and a
// save never makes it another file. Nothing here touches the screen or the
// editor state.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

enum class WriteMode {
  // An existing regular file is replaced by a new one renamed over it once
  // every byte is written, with its permission bits, owner and extended
  // attributes (ACLs among them). Where the rename would make it another
  // file (a second hard link, an owner or attributes the new file cannot be
  // given, a folder the user may not write) it is written in place instead,
  // and its old bytes are put back if the new ones cannot all be written. A
  // symbolic link is followed to the file it points at and stays a link, but
  // only where the kernel would follow it (in a sticky folder that anyone may
  // write, only a link of the user's own or of the folder's owner). A device
  // or a pipe is written in place, without blocking.
  Replace,
  // The name must not exist yet, not even as a dangling link; nothing that
  // exists is ever touched.
  CreateNew,
};

// A pipe or device that takes no byte for this long fails the save
// (NUCLEOPAD_STALL_LIMIT_MS may only shorten it, for the tests).
inline constexpr int StallLimitMs = 5000;
// The limit in force: StallLimitMs, or the shorter one the environment gives.
int StallLimit();

struct WriteOutcome {
  int Errno = 0;           // 0 when the file holds every byte
  bool NameTaken = false;  // CreateNew: the name exists, so another name may do
  bool Device = false;     // the name is a character device (the terminal, perhaps)
  bool Ok() const { return Errno == 0; }
  std::string Reason() const;  // the system's own text for Errno
};

// Uses the heap for the names it builds, so it is not for a signal handler.
// A terminating signal that arrives while a pipe or device waits for room
// fails the write with EINTR and stays pending for the terminal backend.
WriteOutcome WriteWholeFile(const std::string& name, std::string_view bytes, WriteMode mode);

// For tests: runs once the new bytes are in the temporary file, before it is
// given its mode and put in the target's place.
void SetBeforeReplace(std::function<void()> hook);

}  // namespace platform
