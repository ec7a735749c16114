// The link to the speech server: where its socket is, and the messages
// (speech/protocol/messages.h) sent and received over it. PLAYMODL, the
// server it starts and the editor's tone all use it.
//
// The server is one per user. Its socket and its lock file are in a private
// folder (0700, of this user) in $XDG_RUNTIME_DIR; whoever holds the lock
// owns the socket, so a socket left behind by a server that died is replaced
// and two servers never start at once. Both sides check that the other end
// is the same user.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>

#include "speech/protocol/messages.h"

namespace speech::protocol {

using Clock = std::chrono::steady_clock;

// Why the folder cannot be used: its path, and what is wrong with it, said
// after the path ("is another user's folder").
struct Unusable {
  std::string Path;
  std::string Why;
};
// The private folder, made when missing: $XDG_RUNTIME_DIR/nucleopad, or
// /tmp/nucleopad-<uid> where XDG_RUNTIME_DIR is not set. Nothing when it is
// not a folder of this user that only this user may enter (then no server
// is used) or the socket's path would be too long; then why, if asked.
std::optional<std::string> Folder(Unusable* why = nullptr);
std::string SocketPath(const std::string& folder);
std::string LockPath(const std::string& folder);
// The descriptor the lock is handed to a server on by the PLAYMODL that
// starts it.
inline constexpr int ServerLockFd = 3;

// A connection to the socket, or -1 (errno set). Never blocks.
int Connect(const std::string& socketPath);
// The process at the other end, when it runs as this user; else nothing.
std::optional<pid_t> PeerOfSameUser(int fd);

// One message, without blocking and without SIGPIPE.
bool Send(int fd, const Message& message);
enum class Received { Arrived, Closed, TimedOut };
// Waits until the deadline for one message; a packet that is no record of
// this protocol counts as the connection closed.
Received Receive(int fd, Message& message, Clock::time_point deadline);

}  // namespace speech::protocol
