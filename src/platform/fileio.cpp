#include "platform/fileio.h"
#include "platform/unique_fd.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace platform {

namespace {

constexpr std::size_t PieceSize = 64 * 1024;
constexpr mode_t PrivateFolderMode = 0700;
constexpr mode_t PrivateFileMode = 0600;

// Opens a folder that is the user's own, reached through a link at its name
// only if the link is the user's own too: another user's link could lead to
// any folder of the user's, to be narrowed. EPERM for another user's.
int OpenOwnFolder(const std::string& path, UniqueFd& fd) {
  fd.Reset(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat info {};
  if (!fd.IsOpen()) {
    const int error = errno;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return error;
    if (info.st_uid != ::geteuid()) return EPERM;
    fd.Reset(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.IsOpen()) return errno;
  }
  if (::fstat(fd.Get(), &info) != 0) return errno;
  // Another user's folder could be read, or emptied, by that user.
  return info.st_uid == ::geteuid() ? 0 : EPERM;
}

using Clock = std::chrono::steady_clock;

// Waits until the descriptor has data or its end, for NoDataSeconds at most
// and not past the end of the whole read: 0, ETIME when no data came,
// ETIMEDOUT when the whole read's time is over, or the errno of the wait.
int AwaitData(int fd, Clock::time_point end) {
  const Clock::time_point limit = std::min(end, Clock::now() + std::chrono::seconds(NoDataSeconds));
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(limit - Clock::now()).count();
    if (left <= 0) return limit == end ? ETIMEDOUT : ETIME;
    pollfd wait{fd, POLLIN, 0};
    const int ready = ::poll(&wait, 1, static_cast<int>(left));
    if (ready > 0) return 0;
    if (ready < 0 && errno != EINTR) return errno;
  }
}

}  // namespace

int NameFree(const std::string& name) {
  struct stat st {};
  if (::lstat(name.c_str(), &st) == 0) return EEXIST;
  return errno == ENOENT ? 0 : errno;
}

int ReadFileInPieces(const std::string& name, const std::function<bool(std::string_view)>& take) {
  if (name.empty()) return ENOENT;
  UniqueFd file(::open(name.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
  if (file.Get() < 0) return errno;
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0) return errno;
  // A regular file always has its next bytes or its end; anything else is
  // asked first whether it has either, and read within its bounds.
  const bool stream = !S_ISREG(info.st_mode);
  const Clock::time_point end = Clock::now() + std::chrono::seconds(StreamSeconds);
  std::size_t left = StreamMiB << 20;
  std::array<char, PieceSize> piece;
  for (;;) {
    if (stream) {
      const int ready = AwaitData(file.Get(), end);
      if (ready != 0) return ready;
    }
    ssize_t got = ::read(file.Get(), piece.data(), piece.size());
    if (got < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return errno;
    }
    if (got == 0) return 0;
    if (stream && static_cast<std::size_t>(got) > left) return EFBIG;
    left -= static_cast<std::size_t>(got);
    if (!take(std::string_view(piece.data(), static_cast<std::size_t>(got)))) return 0;
  }
}

std::string ReadFailure(int error) {
  switch (error) {
    case ETIME: return "no data for " + std::to_string(NoDataSeconds) + " seconds";
    case ETIMEDOUT: return "no end after " + std::to_string(StreamSeconds) + " seconds";
    case EFBIG: return "no end after " + std::to_string(StreamMiB) + " MiB";
    default: return std::strerror(error);
  }
}

int MakePrivateFolders(const std::string& path) {
  if (path.empty()) return ENOENT;
  // Each prefix that ends before a "/", then the whole path.
  for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    std::string folder = path.substr(0, end);
    if (!folder.empty() && folder.back() != '/' && ::mkdir(folder.c_str(), PrivateFolderMode) != 0 &&
        errno != EEXIST)
      return errno;
    if (end == std::string::npos) break;
  }
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return errno;
  return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

PrivateFolder OpenPrivateFolder(const std::string& path) {
  PrivateFolder folder;
  if ((folder.Errno = MakePrivateFolders(path))) return folder;
  UniqueFd fd;
  if ((folder.Errno = OpenOwnFolder(path, fd))) {
    folder.Foreign = folder.Errno == EPERM;
    return folder;
  }
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0 ||
      ((info.st_mode & 077) != 0 && ::fchmod(fd.Get(), info.st_mode & 07700) != 0)) {
    folder.Errno = errno;
    return folder;
  }
  folder.Fd = std::move(fd);
  return folder;
}

int OpenFolder(const std::string& path, UniqueFd& folder) {
  folder.Reset(::open(path.empty() ? "." : path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  return folder.IsOpen() ? 0 : errno;
}

WriteOutcome CreatePrivateFile(int folder, const std::string& name, std::string_view bytes) {
  if (name.empty() || name.find('/') != std::string::npos) return {EINVAL};
  UniqueFd file(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                         PrivateFileMode));
  if (!file.IsOpen()) return {errno, errno == EEXIST};
  int error = ::fchmod(file.Get(), PrivateFileMode) == 0 ? 0 : errno;  // whatever the mask took away
  for (std::string_view rest = bytes; !error && !rest.empty();) {
    const ssize_t n = ::write(file.Get(), rest.data(), rest.size());
    if (n > 0)
      rest.remove_prefix(static_cast<std::size_t>(n));
    else if (n == 0)
      error = EIO;
    else if (errno != EINTR)
      error = errno;
  }
  if (!error && ::fsync(file.Get()) != 0) error = errno;
  if (const int closed = file.Close(); !error) error = closed;
  if (error) {
    ::unlinkat(folder, name.c_str(), 0);  // never a part of the sequence where a whole one is looked for
    return {error};
  }
  UniqueFd sync(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (sync.IsOpen()) ::fsync(sync.Get());  // durability only: the file is written
  return {};
}

}  // namespace platform
