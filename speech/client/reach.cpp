// Reaching the speech server, starting it or replacing it.
#include "speech/client/reach.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "speech/protocol/build.h"
#include "speech/protocol/limits.h"

namespace speech::client {

namespace {

using protocol::Clock;
using namespace std::chrono_literals;

// A server of its own, in a session of its own, holding the lock; standard
// streams on /dev/null and nothing else of this process.
void StartServer(const std::string& program, int lockFd) {
  const pid_t pid = fork();
  if (pid != 0) return;
  setsid();
  const int null = open("/dev/null", O_RDWR);
  if (null >= 0) {
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
  }
  if (lockFd != protocol::ServerLockFd) dup2(lockFd, protocol::ServerLockFd);
  fcntl(protocol::ServerLockFd, F_SETFD, 0);
  for (int fd = protocol::ServerLockFd + 1; fd < 1024; ++fd) close(fd);
  if (chdir("/") != 0) _exit(127);
  execl(program.c_str(), SpeechProgram, "--serve", static_cast<char*>(nullptr));
  _exit(127);
}

// A server that has not stamped its lock for StuckAfter has stopped for
// good (stopped by a signal, or blocked): it is ended, and a new one
// started for the next PLAYMODL. Only a speech server is ever ended.
void ReplaceIfStuck(const std::string& program, const std::string& folder, pid_t server) {
  struct stat st {};
  if (stat(protocol::LockPath(folder).c_str(), &st) != 0) return;
  const auto stamped = std::chrono::system_clock::time_point(std::chrono::seconds(st.st_mtim.tv_sec));
  if (std::chrono::system_clock::now() - stamped < protocol::StuckAfter) return;
  std::array<char, 32> comm{};
  const int commFd = open(("/proc/" + std::to_string(server) + "/comm").c_str(), O_RDONLY | O_CLOEXEC);
  const ssize_t n = commFd >= 0 ? read(commFd, comm.data(), comm.size() - 1) : -1;
  if (commFd >= 0) close(commFd);
  if (n <= 0 || std::string_view(comm.data(), static_cast<std::size_t>(n)) != std::string(SpeechProgram) + "\n") return;
  kill(server, SIGKILL);
  const int lock = open(protocol::LockPath(folder).c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (lock < 0) return;
  // The lock is free once the old server has gone.
  const auto deadline = Clock::now() + protocol::StuckGoneWithin;
  bool mine = false;
  while (!(mine = flock(lock, LOCK_EX | LOCK_NB) == 0) && Clock::now() < deadline) std::this_thread::sleep_for(1ms);
  if (mine) StartServer(program, lock);
  close(lock);
}

}  // namespace

int Reach(const std::string& program, Clock::time_point deadline) {
  const std::optional<std::string> folder = protocol::Folder();
  if (!folder) return -1;
  const std::string socketPath = protocol::SocketPath(*folder);
  const std::string build = protocol::BuildOf(program);
  bool started = false;
  for (;;) {
    const int fd = protocol::Connect(socketPath);
    if (fd >= 0) {
      const std::optional<pid_t> peer = protocol::PeerOfSameUser(fd);
      if (!peer) {
        close(fd);
        return -1;
      }
      protocol::Message answer;
      const protocol::Received got = protocol::Send(fd, protocol::Hello{protocol::Role::Speech, build})
                                     ? protocol::Receive(fd, answer, deadline)
                                     : protocol::Received::Closed;
      const auto* welcome = std::get_if<protocol::Welcome>(&answer);
      if (got == protocol::Received::Arrived && welcome != nullptr && welcome->Build == build) return fd;
      close(fd);
      if (got == protocol::Received::TimedOut) {
        // A server that hangs: busy for a moment, or stopped for good.
        if (peer) ReplaceIfStuck(program, *folder, *peer);
        return -1;
      }
      // Another build's server (or another version's), which steps aside
      // now, or one that ended.
    } else if (errno != ENOENT && errno != ECONNREFUSED && errno != EAGAIN) {
      return -1;
    }
    if (!started) {
      const int lock = open(protocol::LockPath(*folder).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
      if (lock < 0) return -1;
      if (flock(lock, LOCK_EX | LOCK_NB) == 0) {
        StartServer(program, lock);
        started = true;
      }
      close(lock);  // the server holds the lock from here on
    }
    if (Clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(protocol::ReachRetryEvery);
  }
}

std::string SpeechProgramPath() {
  std::vector<char> self(PATH_MAX + 1, '\0');
  const ssize_t n = readlink("/proc/self/exe", self.data(), PATH_MAX);
  std::string dir = n > 0 ? std::string(self.data(), static_cast<std::size_t>(n)) : std::string();
  dir = dir.substr(0, dir.rfind('/') + 1);
  const std::string installed = dir + "../libexec/nucleopad/" + SpeechProgram;
  if (access(installed.c_str(), X_OK) == 0) return installed;
  return dir + SpeechProgram;
}

}  // namespace speech::client
