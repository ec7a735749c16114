#include "platform/fileio.h"
#include "platform/unique_fd.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>

namespace platform {

namespace {

constexpr std::size_t PieceSize = 64 * 1024;
constexpr mode_t PrivateFolder = 0700;
constexpr mode_t PrivateFile = 0600;

// Sets the process's file-creation mask while it lives.
class MaskScope {
 public:
  explicit MaskScope(mode_t mask) : old_(::umask(mask)) {}
  ~MaskScope() { ::umask(old_); }
  MaskScope(const MaskScope&) = delete;
  MaskScope& operator=(const MaskScope&) = delete;

 private:
  mode_t old_;
};

// Waits until the descriptor has data or its end, for NoDataSeconds at
// most: 0, ETIME when none came, or the errno of the wait.
int AwaitData(int fd) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point limit = Clock::now() + std::chrono::seconds(NoDataSeconds);
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(limit - Clock::now()).count();
    if (left <= 0) return ETIME;
    pollfd wait{fd, POLLIN, 0};
    const int ready = ::poll(&wait, 1, static_cast<int>(left));
    if (ready > 0) return 0;
    if (ready < 0 && errno != EINTR) return errno;
  }
}

}  // namespace

int ReadFileInPieces(const std::string& name, const std::function<bool(std::string_view)>& take) {
  if (name.empty()) return ENOENT;
  UniqueFd file(::open(name.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
  if (file.Get() < 0) return errno;
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0) return errno;
  // A regular file always has its next bytes or its end; anything else is
  // asked first whether it has either.
  const bool waits = !S_ISREG(info.st_mode);
  std::array<char, PieceSize> piece;
  for (;;) {
    if (waits) {
      const int ready = AwaitData(file.Get());
      if (ready != 0) return ready;
    }
    ssize_t got = ::read(file.Get(), piece.data(), piece.size());
    if (got < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return errno;
    }
    if (got == 0) return 0;
    if (!take(std::string_view(piece.data(), static_cast<std::size_t>(got)))) return 0;
  }
}

int MakePrivateFolders(const std::string& path) {
  if (path.empty()) return ENOENT;
  // Each prefix that ends before a "/", then the whole path.
  for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    std::string folder = path.substr(0, end);
    if (!folder.empty() && folder.back() != '/' && ::mkdir(folder.c_str(), PrivateFolder) != 0 &&
        errno != EEXIST)
      return errno;
    if (end == std::string::npos) break;
  }
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return errno;
  return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

WriteOutcome WritePrivateFile(const std::string& name, std::string_view bytes) {
  WriteOutcome outcome;
  {
    // A new file is made 0600 from the start; an existing one keeps its own
    // mode through the write and is narrowed after it.
    MaskScope mask(0077);
    outcome = WriteWholeFile(name, bytes, WriteMode::Replace);
  }
  if (outcome.Ok() && ::chmod(name.c_str(), PrivateFile) != 0) outcome.Errno = errno;
  return outcome;
}

}  // namespace platform
