// The temporary file lives in the target's own directory, so the final
// rename never crosses file systems and is atomic. Every failure removes it
// again; the target is never opened for writing unless it is a device or a
// pipe, which cannot be renamed over.
#include "platform/atomicfile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <system_error>

namespace files {

namespace {

constexpr int MaxLinkHops = 40;  // as the kernel allows
constexpr int MaxTempTries = 100;

// A file descriptor that is closed when it goes out of scope.
class FileHandle {
 public:
  explicit FileHandle(int fd) : fd_(fd) {}
  ~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  int Get() const { return fd_; }
  bool IsOpen() const { return fd_ >= 0; }
  // The close whose result counts: 0 or the errno of the failed close.
  int Close() {
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

// A temporary file that is removed unless it was renamed into place.
class TempFile {
 public:
  explicit TempFile(std::string path) : path_(std::move(path)) {}
  ~TempFile() {
    if (!kept_) ::unlink(path_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const std::string& Path() const { return path_; }
  void Keep() { kept_ = true; }

 private:
  std::string path_;
  bool kept_ = false;
};

// Everything up to and including the last "/": the directory part as written.
std::string DirPart(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

struct Target {
  std::string Path;              // the file that is really written
  std::optional<struct stat> Info;  // empty when it does not exist yet
  int Errno = 0;
};

// Follows symbolic links to the file they name; a missing file at the end of
// the chain is a file to create.
Target Resolve(std::string path) {
  for (int hop = 0; hop <= MaxLinkHops; ++hop) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
      if (errno == ENOENT) return {path, std::nullopt, 0};
      return {path, std::nullopt, errno};
    }
    if (!S_ISLNK(info.st_mode)) return {path, info, 0};
    std::string link(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
    ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
    if (length < 0) return {path, std::nullopt, errno};
    link.resize(static_cast<std::size_t>(length));
    path = link.starts_with('/') ? link : DirPart(path) + link;
  }
  return {path, std::nullopt, ELOOP};
}

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (written == 0) return EIO;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

// A device or a pipe takes the bytes as they come. The open does not wait
// for a pipe's reader: a pipe that nobody reads is a failure, not a hang.
int WriteInPlace(const std::string& path, std::string_view bytes) {
  FileHandle file(::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
  if (!file.IsOpen()) return errno;
  int flags = ::fcntl(file.Get(), F_GETFL);
  if (flags < 0 || ::fcntl(file.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return errno;
  if (int error = WriteAll(file.Get(), bytes)) return error;
  return file.Close();
}

// A fresh file beside the target, created with the usual permissions for a
// new file (0666 less the umask).
std::optional<TempFile> CreateTemp(const std::string& target, int& fd, int& error) {
  std::string stem = DirPart(target) + ".nucleopad-" + std::to_string(::getpid()) + "-";
  for (int n = 0; n < MaxTempTries; ++n) {
    std::string path = stem + std::to_string(n) + ".tmp";
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0) return std::optional<TempFile>(std::in_place, path);
    if (errno != EEXIST) break;
  }
  error = errno;
  return std::nullopt;
}

// Gives the temporary file the new name only if nothing has that name yet.
int LinkIntoPlace(TempFile& temp, const std::string& name) {
  if (::renameat2(AT_FDCWD, temp.Path().c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) {
    temp.Keep();
    return 0;
  }
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the atomic form: a hard link fails just the same
  // when the name exists, and the TempFile then removes the temporary name.
  return ::link(temp.Path().c_str(), name.c_str()) == 0 ? 0 : errno;
}

void SyncDirectory(const std::string& target) {
  std::string dir = DirPart(target);
  FileHandle handle(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (handle.IsOpen()) ::fsync(handle.Get());  // durability only; the save has succeeded
}

int WriteViaTemp(const std::string& path, const std::optional<struct stat>& existing,
                 std::string_view bytes, WriteMode mode) {
  int fd = -1;
  int error = 0;
  std::optional<TempFile> temp = CreateTemp(path, fd, error);
  if (!temp) return error;
  FileHandle file(fd);
  if (existing) {
    // The owner first: changing it clears the set-id bits that the mode restores.
    if (::fchown(file.Get(), existing->st_uid, existing->st_gid) != 0) {
      // Only root may give a file away; a file of one's own keeps its owner anyway.
    }
    if (::fchmod(file.Get(), existing->st_mode & 07777) != 0) return errno;
  }
  if ((error = WriteAll(file.Get(), bytes))) return error;
  if (::fsync(file.Get()) != 0) return errno;
  if ((error = file.Close())) return error;
  if (mode == WriteMode::CreateNew) {
    if ((error = LinkIntoPlace(*temp, path))) return error;
  } else {
    if (::rename(temp->Path().c_str(), path.c_str()) != 0) return errno;
    temp->Keep();
  }
  SyncDirectory(path);
  return 0;
}

}  // namespace

std::string WriteOutcome::Reason() const { return std::generic_category().message(Errno); }

WriteOutcome WriteWholeFile(const std::string& name, std::string_view bytes, WriteMode mode) {
  if (name.empty()) return {ENOENT};
  if (mode == WriteMode::CreateNew) {
    struct stat info {};
    if (::lstat(name.c_str(), &info) == 0) return {EEXIST};
    return {WriteViaTemp(name, std::nullopt, bytes, mode)};
  }
  Target target = Resolve(name);
  if (target.Errno) return {target.Errno};
  if (target.Info) {
    if (S_ISDIR(target.Info->st_mode)) return {EISDIR};
    if (!S_ISREG(target.Info->st_mode)) return {WriteInPlace(target.Path, bytes)};
    // Replacing a file one could not write oneself would bypass its permissions.
    if (::faccessat(AT_FDCWD, target.Path.c_str(), W_OK, AT_EACCESS) != 0) return {errno};
  }
  return {WriteViaTemp(target.Path, target.Info, bytes, mode)};
}

}  // namespace files
