// Which build of the speech program a process is: the project's version and
// the identity of the file it runs, so that a server left running by another
// build is told apart even when the version number is the same.
#pragma once

#include <string>

namespace speech::protocol {

// The project's version, as CMake has it.
const char* ProjectVersion();

// ProjectVersion() and the file's device, inode, modification time and
// size; empty when the file cannot be examined.
std::string BuildOf(const std::string& file);

}  // namespace speech::protocol
