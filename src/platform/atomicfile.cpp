// How a save reaches the disk.
//
// A regular file is replaced by a new file made beside it, in the target's
// own folder so that the final rename never crosses file systems and is
// atomic. The new file has a random name (created with O_EXCL, so nothing
// planted there is ever opened) and stays the user's alone (0600) until it
// holds every byte; only then does it get the old file's owner, attributes
// and mode and take its place. Every failure removes it again.
//
// Where that rename would make the target another file rather than a new
// version of it, the target is written in place: its old bytes are read
// first and written back if the new ones cannot all be written.
//
// Symbolic links are followed here rather than by the kernel, because the
// new file must be made in the folder of the file a link names. So the
// kernel's rule for links in shared folders is applied here as well, and
// what the name leads to is checked again just before the rename.
//
// Devices and pipes are written in place without blocking: the wait for room
// also watches the signal pipe and gives up after a time without progress.
#include "platform/atomicfile.h"

#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <random>
#include <system_error>
#include <vector>

#include "platform/environment.h"
#include "platform/signals.h"
#include "platform/unique_fd.h"

namespace platform {

namespace {

constexpr int MaxLinkHops = 40;  // as the kernel allows
constexpr int MaxTempTries = 100;
constexpr std::size_t TempNameRandomChars = 12;
// The largest file written in place: its old bytes are held in memory.
constexpr off_t MaxInPlaceBytes = off_t{64} << 20;

std::function<void()> BeforeReplace;

// A temporary file in a folder, removed unless it was put in place.
class TempFile {
 public:
  TempFile(int folder, std::string name) : folder_(folder), name_(std::move(name)) {}
  ~TempFile() {
    if (!kept_) ::unlinkat(folder_, name_.c_str(), 0);
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const char* Name() const { return name_.c_str(); }
  void Keep() { kept_ = true; }

 private:
  int folder_;
  std::string name_;
  bool kept_ = false;
};

// Everything up to and including the last "/": the folder part as written.
std::string DirPart(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string BasePart(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& path) {
  std::string dir = DirPart(path);
  return dir.empty() ? "." : dir;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool SameOrBothMissing(const std::optional<struct stat>& a, const std::optional<struct stat>& b) {
  return a.has_value() == b.has_value() && (!a || SameFile(*a, *b));
}

struct Target {
  std::string Path;                 // the file that is really written
  std::optional<struct stat> Info;  // empty when it does not exist yet
  int Errno = 0;
};

// The kernel's rule for links (fs.protected_symlinks): in a sticky folder
// that anyone may write, a link is followed only if it is the user's own or
// the folder owner's, since anyone else's may point anywhere.
int MayFollow(const std::string& link, const struct stat& info) {
  struct stat folder {};
  if (::stat(FolderOf(link).c_str(), &folder) != 0) return errno;
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  if (!shared || info.st_uid == ::geteuid() || info.st_uid == folder.st_uid) return 0;
  return EACCES;
}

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
    if (int error = MayFollow(path, info)) return {path, std::nullopt, error};
    std::string link(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
    ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
    if (length < 0) return {path, std::nullopt, errno};
    link.resize(static_cast<std::size_t>(length));
    path = link.starts_with('/') ? link : DirPart(path) + link;
  }
  return {path, std::nullopt, ELOOP};
}

// What a folder holds under a name, without following a link: 0 and the
// file, 0 and nothing, or an error.
int StatAt(int folder, const std::string& name, std::optional<struct stat>& info) {
  struct stat found {};
  info.reset();
  if (::fstatat(folder, name.c_str(), &found, AT_SYMLINK_NOFOLLOW) == 0) {
    info = found;
    return 0;
  }
  return errno == ENOENT ? 0 : errno;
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

int WriteAllAt(int fd, std::string_view bytes) {
  off_t at = 0;
  while (!bytes.empty()) {
    ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), at);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (written == 0) return EIO;
    bytes.remove_prefix(static_cast<std::size_t>(written));
    at += written;
  }
  return 0;
}

int ReadAll(int fd, std::string& bytes) {
  std::array<char, 65536> chunk;
  for (;;) {
    ssize_t n = ::pread(fd, chunk.data(), chunk.size(), static_cast<off_t>(bytes.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
    bytes.append(chunk.data(), static_cast<std::size_t>(n));
    if (static_cast<off_t>(bytes.size()) > MaxInPlaceBytes) return EFBIG;
  }
}

// A device or a pipe takes the bytes as they come. Nothing here blocks: the
// open does not wait for a pipe's reader (none is a failure, ENXIO), and a
// full pipe or device is waited for together with the signal pipe. A
// terminating signal ends the wait at once (EINTR) and stays pending, so the
// terminal backend ends the session at its next call; a target that takes
// nothing for the stall limit fails the save (ETIMEDOUT).
int WriteStream(int folder, const std::string& name, const struct stat& expected, std::string_view bytes) {
  UniqueFd file(::openat(folder, name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
  if (!file.IsOpen()) return errno;
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0) return errno;
  if (!SameFile(info, expected)) return ESTALE;
  using Clock = std::chrono::steady_clock;
  const std::chrono::milliseconds limit(StallLimit());
  Clock::time_point progress = Clock::now();
  while (!bytes.empty()) {
    if (platform::signals::TerminatePending() != 0) return EINTR;
    ssize_t written = ::write(file.Get(), bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      progress = Clock::now();
      continue;
    }
    if (written == 0) return EIO;
    if (errno == EINTR) continue;
    if (errno != EAGAIN) return errno;
    // Rounded up: a wait cut short by the rounding would give up early.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(progress + limit - Clock::now()).count();
    if (left <= 0) return ETIMEDOUT;
    std::array<pollfd, 2> fds{{{file.Get(), POLLOUT, 0}, {platform::signals::WakeFd(), POLLIN, 0}}};
    ::poll(fds.data(), fds.size(), static_cast<int>(left));  // a closed reader: the next write says EPIPE
  }
  return file.Close();
}

// Writes over the file itself. Its old bytes are read first; room for the
// new ones is taken before any is written (so a full disk changes nothing);
// and if the new bytes still cannot all be written, the old ones are put
// back, so the file holds the one or the other.
int WriteInPlace(int folder, const std::string& name, const struct stat& expected, std::string_view bytes) {
  UniqueFd file(::openat(folder, name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW));
  if (!file.IsOpen()) return errno;
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0) return errno;
  if (!SameFile(info, expected) || !S_ISREG(info.st_mode)) return ESTALE;
  if (info.st_size > MaxInPlaceBytes) return EFBIG;
  std::string old;
  if (int error = ReadAll(file.Get(), old)) return error;
  if (bytes.size() > old.size() &&
      ::fallocate(file.Get(), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes.size())) != 0 &&
      errno != EOPNOTSUPP && errno != ENOSYS)
    return errno;
  int error = WriteAllAt(file.Get(), bytes);
  if (!error && ::ftruncate(file.Get(), static_cast<off_t>(bytes.size())) != 0) error = errno;
  if (!error && ::fsync(file.Get()) != 0) error = errno;
  if (error) {
    // The first failure is the one reported, whatever the putting back meets.
    if (WriteAllAt(file.Get(), old) == 0 && ::ftruncate(file.Get(), static_cast<off_t>(old.size())) == 0)
      ::fsync(file.Get());
    return error;
  }
  return file.Close();
}

std::string RandomTempName() {
  static constexpr std::string_view Letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::array<unsigned char, TempNameRandomChars> random{};
  if (::getrandom(random.data(), random.size(), GRND_NONBLOCK) != static_cast<ssize_t>(random.size())) {
    std::random_device device;
    for (unsigned char& r : random) r = static_cast<unsigned char>(device());
  }
  std::string name = ".nucleopad-";
  for (unsigned char r : random) name += Letters[r % Letters.size()];
  return name + ".tmp";
}

// A fresh file in the folder that only the user may read or write; none of
// the names it tries can be foreseen, and none that exists is opened.
std::optional<TempFile> CreateTemp(int folder, int& fd, int& error) {
  for (int n = 0; n < MaxTempTries; ++n) {
    std::string name = RandomTempName();
    fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) return std::optional<TempFile>(std::in_place, folder, std::move(name));
    if (errno != EEXIST) break;
  }
  error = errno;
  return std::nullopt;
}

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// One extended attribute's value (or the list of names, with a null name).
template <typename Get>
bool ReadAttribute(Get get, std::vector<char>& value) {
  for (;;) {
    ssize_t size = get(nullptr, 0);
    if (size < 0) return false;
    value.resize(static_cast<std::size_t>(size));
    if (size == 0) return true;
    size = get(value.data(), value.size());
    if (size >= 0) {
      value.resize(static_cast<std::size_t>(size));
      return true;
    }
    if (errno != ERANGE) return false;  // it grew meanwhile: ask again
  }
}

// Gives the new file every extended attribute of the old one, ACLs among
// them; false where one cannot be given.
bool CopyAttributes(const std::string& from, int to) {
  std::vector<char> names;
  if (!ReadAttribute([&](char* buf, std::size_t n) { return ::llistxattr(from.c_str(), buf, n); }, names))
    return errno == ENOTSUP;  // a file system without them: there are none
  for (std::size_t at = 0; at < names.size(); at += std::strlen(names.data() + at) + 1) {
    const char* name = names.data() + at;
    std::vector<char> value, present;
    if (!ReadAttribute([&](char* buf, std::size_t n) { return ::lgetxattr(from.c_str(), name, buf, n); }, value))
      return false;
    // One the new file has already (a security label given by the system).
    if (ReadAttribute([&](char* buf, std::size_t n) { return ::fgetxattr(to, name, buf, n); }, present) &&
        present == value)
      continue;
    if (::fsetxattr(to, name, value.data(), value.size(), 0) != 0) return false;
  }
  return true;
}

// One save, as far as it has got.
struct Save {
  const std::string& Name;          // as typed
  std::string Path;                 // the file the name leads to
  int Folder = -1;                  // its folder, held open
  std::string Base;                 // its name there
  std::optional<struct stat> Existing;
  std::string_view Bytes;
  WriteMode Mode;
};

// Whether the name still leads to the same file (or still to none) in the
// same folder, just before that file is replaced.
int CheckAgain(const Save& save) {
  Target again = Resolve(save.Name);
  if (again.Errno) return again.Errno;
  struct stat folder {}, held {};
  if (::stat(FolderOf(again.Path).c_str(), &folder) != 0) return errno == ENOENT ? ESTALE : errno;
  if (::fstat(save.Folder, &held) != 0) return errno;
  if (!SameFile(folder, held) || BasePart(again.Path) != save.Base) return ESTALE;
  if (!SameOrBothMissing(again.Info, save.Existing)) return ESTALE;
  std::optional<struct stat> there;
  if (int error = StatAt(save.Folder, save.Base, there)) return error;
  return SameOrBothMissing(there, save.Existing) ? 0 : ESTALE;
}

// Gives the new file the old one's owner and attributes: false where it
// cannot have them, and the old file is to be written in place instead.
bool TakeOverIdentity(int fd, const Save& save) {
  const struct stat& old = *save.Existing;
  struct stat fresh {};
  if (::fstat(fd, &fresh) != 0) return false;
  if ((fresh.st_uid != old.st_uid || fresh.st_gid != old.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0)
    return false;
  return CopyAttributes(save.Path, fd);
}

// The file's new name only if nothing has that name yet: atomically, or by a
// hard link, which fails just the same when the name exists (the temporary
// name is then removed with the TempFile).
int LinkIntoPlace(const Save& save, TempFile& temp) {
  if (::renameat2(save.Folder, temp.Name(), save.Folder, save.Base.c_str(), RENAME_NOREPLACE) == 0) {
    temp.Keep();
    return 0;
  }
  if (errno != EINVAL && errno != ENOSYS) return errno;
  return ::linkat(save.Folder, temp.Name(), save.Folder, save.Base.c_str(), 0) == 0 ? 0 : errno;
}

struct TempOutcome {
  int Errno = 0;
  bool InPlace = false;    // the target is to be written in place instead
  bool NameTaken = false;  // CreateNew found the name taken
};

// Writes the new file and puts it in the target's place, or finds on the
// way that the target must be written in place.
TempOutcome WriteViaTemp(const Save& save) {
  int fd = -1;
  int error = 0;
  std::optional<TempFile> temp = CreateTemp(save.Folder, fd, error);
  if (!temp) {
    // A folder the user may not write, with a file in it that the user may.
    return {error, save.Existing && (error == EACCES || error == EPERM)};
  }
  UniqueFd file(fd);
  if ((error = WriteAll(file.Get(), save.Bytes))) return {error};
  if (BeforeReplace) BeforeReplace();
  if (save.Existing && !TakeOverIdentity(file.Get(), save)) return {0, true};
  // The mode last: a change of owner clears the set-id bits it restores.
  const mode_t mode = save.Existing ? (save.Existing->st_mode & 07777) : NewFileMode();
  if (::fchmod(file.Get(), mode) != 0) return {errno};
  if (::fsync(file.Get()) != 0) return {errno};
  if ((error = file.Close())) return {error};
  if (save.Mode == WriteMode::CreateNew) {
    if ((error = LinkIntoPlace(save, *temp))) return {error, false, error == EEXIST};
  } else {
    if ((error = CheckAgain(save))) return {error};
    if (::renameat(save.Folder, temp->Name(), save.Folder, save.Base.c_str()) != 0) return {errno};
    temp->Keep();
  }
  UniqueFd sync(::openat(save.Folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (sync.IsOpen()) ::fsync(sync.Get());  // durability only; the save has succeeded
  return {};
}

WriteOutcome WriteResolved(Save& save) {
  UniqueFd folder(::open(FolderOf(save.Path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folder.IsOpen()) return {errno};
  save.Folder = folder.Get();
  save.Base = BasePart(save.Path);
  if (save.Base.empty()) return {save.Existing ? EISDIR : ENOENT};
  std::optional<struct stat> there;
  if (int error = StatAt(save.Folder, save.Base, there)) return {error};
  if (save.Mode == WriteMode::CreateNew && there) return {EEXIST, true};
  // The folder held open must hold what the name led to.
  if (!SameOrBothMissing(there, save.Existing)) return {ESTALE};

  if (const std::optional<struct stat>& old = save.Existing) {
    if (S_ISDIR(old->st_mode)) return {EISDIR};
    if (!S_ISREG(old->st_mode))
      return {WriteStream(save.Folder, save.Base, *old, save.Bytes), false, S_ISCHR(old->st_mode)};
    // Replacing a file one could not write oneself would bypass its permissions.
    if (::faccessat(save.Folder, save.Base.c_str(), W_OK, AT_EACCESS) != 0) return {errno};
    if (old->st_nlink > 1) return {WriteInPlace(save.Folder, save.Base, *old, save.Bytes)};
  }
  TempOutcome outcome = WriteViaTemp(save);
  if (outcome.InPlace) return {WriteInPlace(save.Folder, save.Base, *save.Existing, save.Bytes)};
  return {outcome.Errno, outcome.NameTaken};
}

}  // namespace

int StallLimit() {
  return static_cast<int>(MillisFromEnvironment("NUCLEOPAD_STALL_LIMIT_MS", StallLimitMs, 1, StallLimitMs));
}

void SetBeforeReplace(std::function<void()> hook) { BeforeReplace = std::move(hook); }

std::string WriteOutcome::Reason() const { return std::generic_category().message(Errno); }

WriteOutcome WriteWholeFile(const std::string& name, std::string_view bytes, WriteMode mode) {
  if (name.empty()) return {ENOENT};
  Save save{.Name = name, .Bytes = bytes, .Mode = mode};
  if (mode == WriteMode::CreateNew) {
    struct stat info {};
    if (::lstat(name.c_str(), &info) == 0) return {EEXIST, true};
    save.Path = name;
  } else {
    Target target = Resolve(name);
    if (target.Errno) return {target.Errno};
    save.Path = target.Path;
    save.Existing = target.Info;
  }
  return WriteResolved(save);
}

}  // namespace platform
