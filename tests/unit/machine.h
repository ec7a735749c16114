// What a test changes on the machine beyond its own folders, undone when the
// test ends, pass or fail: another user, a small disk, a limit on the size of
// files. A test killed mid-way leaves nothing behind either: its disks are
// mounted where no other process sees them and go with the test process, and
// a user whose test process has gone is removed by the next one made.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <filesystem>
#include <string>

namespace machine {

// The numbers of a user and of its group.
struct Ids {
  uid_t Uid;
  gid_t Gid;
};

// Another user, for files of someone else's: made with useradd (it takes
// root) and removed with userdel when this is destroyed. Its name,
// nucleopad-test-<the test process's number>, is no other test's: tests
// running at the same time, in this build or another, never share one. One
// at a time in a process. False, with WhyNot, where none can be made.
class TestUser {
 public:
  TestUser();
  ~TestUser();
  TestUser(const TestUser&) = delete;
  TestUser& operator=(const TestUser&) = delete;
  explicit operator bool() const { return made_; }
  const std::string& WhyNot() const { return whyNot_; }
  const std::string& Name() const { return name_; }
  Ids Id() const { return ids_; }

 private:
  std::string name_;
  std::string whyNot_;
  Ids ids_{};
  bool made_ = false;
};

// A small tmpfs (options as mount(8) takes them) mounted on a folder made
// for it, unmounted when this is destroyed. It is mounted in a mount
// namespace of the test process's own, so it is never seen outside the
// process and goes with it however the process ends. Mounted is false where
// the system refuses (it takes root).
class SmallDisk {
 public:
  explicit SmallDisk(std::filesystem::path at, const char* options = "size=64k");
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool Mounted() const { return mounted_; }
  const std::filesystem::path& Path() const { return path_; }
  // Writes a file ("filler") until the disk is full.
  void Fill() const;
  // Mounts it again read-only; false where that fails.
  bool MakeReadOnly() const;

 private:
  std::filesystem::path path_;
  std::string options_;
  bool mounted_ = false;
};

// No file may grow beyond a size: a write past it fails with EFBIG, as a
// full disk fails with ENOSPC (SIGXFSZ, which the kernel also sends, is
// ignored, as the editor ignores it). Lifted when this is destroyed.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*oldAction_)(int) = nullptr;
};

}  // namespace machine
