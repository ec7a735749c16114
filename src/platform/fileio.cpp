#include "platform/fileio.h"
#include "platform/unique_fd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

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

}  // namespace

int ReadFileInPieces(const std::string& name, const std::function<bool(std::string_view)>& take) {
  if (name.empty()) return ENOENT;
  UniqueFd file(::open(name.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC));
  if (file.Get() < 0) return errno;
  std::array<char, PieceSize> piece;
  for (;;) {
    ssize_t got = ::read(file.Get(), piece.data(), piece.size());
    if (got < 0) {
      if (errno == EINTR) continue;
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
