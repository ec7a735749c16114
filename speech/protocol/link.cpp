// The speech server's folder, socket and messages.
#include "speech/protocol/link.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <span>
#include <utility>

namespace speech::protocol {

namespace {

// Finds or makes the user's private folder, connects to the socket in it, and passes one message
// per packet over that connection. Folder yields the path that SocketPath and LockPath extend, and
// Connect opens a non-blocking descriptor for Send and Receive. Nothing here checks the peer by
// itself: callers use PeerOfSameUser on the descriptor. This length keeps one byte of sun_path for
// the closing zero.
constexpr std::size_t MaxSocketPath = sizeof(sockaddr_un::sun_path) - 1;

// What keeps the path from being a folder this user made for itself: not a
// link, its own, entered by no one else. Empty when nothing does.
std::string NotPrivate(const std::string& path) {
  struct stat st {};
  // lstat does not follow a link, so a link to a good folder fails the next test.
  if (lstat(path.c_str(), &st) != 0) return std::string("cannot be looked at: ") + std::strerror(errno);
  if (!S_ISDIR(st.st_mode)) return "is not a folder";
  if (st.st_uid != geteuid()) return "is another user's folder";
  // Any group or other bit refuses the folder: 0750 & 077 leaves 050.
  if ((st.st_mode & 077) != 0) return "is a folder other users may enter";
  return {};
}

}  // namespace

std::optional<std::string> Folder(Unusable* why) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string folder;
  if (runtime != nullptr && runtime[0] == '/') {
    folder = std::string(runtime) + "/nucleopad";
  } else {
    folder = "/tmp/nucleopad-" + std::to_string(geteuid());
  }
  std::string wrong;
  // The length is tested first, so that no folder is made whose socket could not be reached.
  if (SocketPath(folder).size() > MaxSocketPath) {
    wrong = "is too long a path for the speech server's socket";
  } else if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    wrong = std::string("cannot be made: ") + std::strerror(errno);
  } else {
    wrong = NotPrivate(folder);
  }
  if (wrong.empty()) return folder;
  if (why != nullptr) *why = Unusable{folder, wrong};
  return std::nullopt;
}

std::string SocketPath(const std::string& folder) { return folder + "/speech"; }
std::string LockPath(const std::string& folder) { return folder + "/speech.lock"; }

int Connect(const std::string& socketPath) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (socketPath.size() > MaxSocketPath) {
    errno = ENAMETOOLONG;
    return -1;
  }
  std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
  const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    // close may change errno, and the caller is promised connect's.
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

std::optional<pid_t> PeerOfSameUser(int fd) {
  ucred peer{};
  socklen_t size = sizeof(peer);
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != geteuid()) return std::nullopt;
  return peer.pid;
}

bool Send(int fd, const Message& message) {
  const Record record = Encode(message);
  const ssize_t sent = send(fd, record.data(), record.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  return sent == static_cast<ssize_t>(record.size());
}

Received Receive(int fd, Message& message, Clock::time_point deadline) {
  // One byte more than a record, so that a longer packet is seen as longer.
  std::array<std::byte, RecordSize + 1> packet{};
  for (;;) {
    const ssize_t got = recv(fd, packet.data(), packet.size(), MSG_DONTWAIT);
    if (got > 0) {
      std::optional<Message> decoded = Decode(std::span(packet.data(), static_cast<std::size_t>(got)));
      // A packet that does not decode ends the link for the caller, but the descriptor stays open
      // for its owner to close.
      if (!decoded) return Received::Closed;
      message = std::move(*decoded);
      return Received::Arrived;
    }
    // EAGAIN and EINTR go on to the wait; recv is tried before the clock, so a message already
    // there arrives even past the deadline.
    if (got == 0 || (errno != EAGAIN && errno != EINTR)) return Received::Closed;
    // Rounded up, so a last 300 ns waits 1 microsecond instead of counting as timed out.
    const auto left = std::chrono::ceil<std::chrono::microseconds>(deadline - Clock::now());
    if (left.count() <= 0) return Received::TimedOut;
    pollfd p{fd, POLLIN, 0};
    const timespec wait{static_cast<time_t>(left.count() / 1000000), static_cast<long>(left.count() % 1000000) * 1000};
    // The result is not needed: after a wake, a signal or a timeout, the loop's recv and clock
    // decide.
    ppoll(&p, 1, &wait, nullptr);
  }
}

}  // namespace speech::protocol
