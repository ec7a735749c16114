// What the tests of the careful file writes share.
#pragma once

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "harness.h"
#include "machine.h"
#include "platform/atomicfile.h"
#include "platform/signals.h"

namespace writing {

namespace fs = std::filesystem;

// A folder of the test's own, made the current folder while it lives.
struct Scratch : harness::Scratch {
  Scratch() : harness::Scratch("write") {}
};

// What a save of the bytes under the name gave: an errno, 0 when it succeeded.
inline int Save(const std::string& name, const std::string& bytes) {
  return platform::WriteWholeFile(name, bytes, platform::WriteMode::Replace).Errno;
}

// ACGT over and over, size bytes.
inline std::string Big(std::size_t size) {
  std::string bytes;
  while (bytes.size() < size) bytes += "ACGT";
  bytes.resize(size);
  return bytes;
}

inline ino_t Inode(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

inline struct stat StatOf(const fs::path& path) {
  struct stat info {};
  ::lstat(path.c_str(), &info);
  return info;
}

// The temporary files anywhere below the folder.
inline std::vector<std::string> Temporaries(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.path().filename().string().starts_with(".nucleopad")) found.push_back(e.path());
  return found;
}

// The terminal backend's signal handling, as the editor has it while it runs
// (without a terminal to give back on a crash).
class EditorSignals {
 public:
  EditorSignals() : installed_(platform::signals::Install(-1, termios{})) {}
  ~EditorSignals() { platform::signals::Uninstall(); }
  EditorSignals(const EditorSignals&) = delete;
  EditorSignals& operator=(const EditorSignals&) = delete;
  bool Installed() const { return installed_; }

 private:
  bool installed_;
};

// The hook between the write of the temporary file and its rename, for one test.
class BeforeReplace {
 public:
  explicit BeforeReplace(std::function<void()> hook) { platform::SetBeforeReplace(std::move(hook)); }
  ~BeforeReplace() { platform::SetBeforeReplace(nullptr); }
  BeforeReplace(const BeforeReplace&) = delete;
  BeforeReplace& operator=(const BeforeReplace&) = delete;
};

// Runs fn in a child process as that user; its result (an errno, 0 when it
// succeeded) comes back as the exit code, -1 if the child did not end itself.
inline int AsUser(const machine::TestUser& user, const std::function<int()>& fn) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(user.Id().Gid) != 0 || ::setuid(user.Id().Uid) != 0) ::_exit(250);
    ::_exit(fn());
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace writing
