/*
 * Forks a child onto a new pseudo-terminal and measures it from the parent side. All output passes
 * through Drain, which adds to the byte count and stamps the last arrival; Settle and Wait loop
 * over it until the output goes quiet or ends. Sends are stamped before the write, so a delay
 * counted from them includes it.
 */
#include "ptyprogram.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace bench {

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

PtyProgram::PtyProgram(const std::vector<std::string>& argv, const std::function<void()>& prepare) {
  winsize size{25, 80, 0, 0};
  start_ = Clock::now();
  lastSend_ = start_;
  child_ = ::forkpty(&master_, nullptr, nullptr, &size);
  if (child_ < 0) {
    std::perror("forkpty");
    std::exit(1);
  }
  if (child_ == 0) {
    ::setenv("TERM", "xterm-256color", 1);
    if (prepare) prepare();
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    std::perror("exec");
    ::_exit(127);
  }
}

PtyProgram::~PtyProgram() {
  if (!waited_) {
    ::kill(child_, SIGKILL);
    ::waitpid(child_, nullptr, 0);
  }
  ::close(master_);
}

bool PtyProgram::Drain(int timeoutMs) {
  pollfd p{master_, POLLIN, 0};
  if (::poll(&p, 1, timeoutMs) <= 0) return true;
  char buf[65536];
  ssize_t n = ::read(master_, buf, sizeof buf);
  // On Linux a read from the master fails once the child's side is closed, so an error here counts
  // as the program's end, like a zero read.
  if (n <= 0) {
    ended_ = true;
    return false;
  }
  bytes_ += static_cast<std::size_t>(n);
  lastByte_ = Clock::now();
  return true;
}

void PtyProgram::Settle(std::chrono::milliseconds quiet) {
  std::size_t before = bytes_;
  while (bytes_ == before && !ended_) Drain(1000);
  for (;;) {
    auto quietSince = lastByte_;
    Drain(static_cast<int>(quiet.count()));
    if (ended_ || (lastByte_ == quietSince && Clock::now() - lastByte_ >= quiet)) break;
  }
}

void PtyProgram::Send(const std::string& bytes) {
  lastSend_ = Clock::now();
  if (::write(master_, bytes.data(), bytes.size()) < 0) std::perror("write");
}

long PtyProgram::Rss() const {
  std::ifstream status("/proc/" + std::to_string(child_) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// Output is drained before waitpid, since a child blocked on a full terminal would never exit.
// Setting waited_ keeps the destructor from signalling a reaped pid.
int PtyProgram::Wait() {
  while (!ended_) Drain(1000);
  int status = 0;
  ::waitpid(child_, &status, 0);
  waited_ = true;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace bench
