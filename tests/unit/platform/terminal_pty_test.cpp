// The terminal backend reading keys from a pseudo-terminal of the test's
// own: a lone Esc must come out as the Esc key once the escape delay has run
// out, without waiting for another key to arrive.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/terminal.h"

namespace {

using Clock = std::chrono::steady_clock;

// A file descriptor closed when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int Get() const { return fd_; }
  void Reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

// In the child: the pty's other end as the controlling terminal, the backend
// on it, one frame, then one key. Reports "R" when ready and then the key's
// two bytes on the pipe.
[[noreturn]] void RunChild(const char* slaveName, int report) {
  ::setsid();
  int slave = ::open(slaveName, O_RDWR);
  if (slave < 0 || ::ioctl(slave, TIOCSCTTY, 0) != 0) ::_exit(2);
  ::setenv("TERM", "xterm", 1);
  ::setenv("LC_ALL", "C.UTF-8", 1);
  ::unsetenv("ESCDELAY");
  try {
    platform::TerminalBackend backend;
    pc::Cells cells;
    cells.fill(pc::Cell{' ', 7});
    backend.Present(cells, 0, 0);
    [[maybe_unused]] ssize_t ready = ::write(report, "R", 1);
    const pc::PcKey key = backend.ReadKey();
    const std::array<char, 2> bytes = {static_cast<char>(key.Char), static_cast<char>(key.Scan)};
    [[maybe_unused]] ssize_t sent = ::write(report, bytes.data(), bytes.size());
  } catch (...) {
    ::_exit(3);
  }
  ::_exit(0);
}

TEST(TerminalOnAPty, ALoneEscIsReadOnceTheDelayRunsOut) {
  Fd master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
  ASSERT_GE(master.Get(), 0);
  ASSERT_EQ(::grantpt(master.Get()), 0);
  ASSERT_EQ(::unlockpt(master.Get()), 0);
  const std::string slaveName = ::ptsname(master.Get());
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  ASSERT_EQ(::ioctl(master.Get(), TIOCSWINSZ, &size), 0);
  int pipeFds[2];
  ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
  Fd report(pipeFds[0]);
  Fd reportWrite(pipeFds[1]);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) RunChild(slaveName.c_str(), reportWrite.Get());
  reportWrite.Reset();

  // Everything the child draws is read and dropped, so it never blocks on output.
  std::string got;
  std::optional<Clock::time_point> escSent;
  std::optional<Clock::time_point> keyRead;
  const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(5);
  bool reportOpen = true;
  while (reportOpen && got.size() < 3 && Clock::now() < giveUp) {
    std::array<pollfd, 2> fds = {pollfd{master.Get(), POLLIN, 0}, pollfd{report.Get(), POLLIN, 0}};
    if (::poll(fds.data(), fds.size(), 50) <= 0) continue;
    std::array<char, 4096> buffer;
    if (fds[0].revents & (POLLIN | POLLHUP)) {
      if (::read(master.Get(), buffer.data(), buffer.size()) <= 0) fds[0].fd = -1;
    }
    if (fds[1].revents & (POLLIN | POLLHUP)) {
      const ssize_t n = ::read(report.Get(), buffer.data(), buffer.size());
      if (n <= 0) {
        reportOpen = false;
      } else {
        got.append(buffer.data(), static_cast<std::size_t>(n));
        if (!escSent && got.starts_with("R")) {
          ASSERT_EQ(::write(master.Get(), "\x1b", 1), 1);
          escSent = Clock::now();
        }
        if (got.size() >= 3) keyRead = Clock::now();
      }
    }
  }
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);

  ASSERT_TRUE(escSent) << "the backend did not start on the pty";
  ASSERT_TRUE(keyRead) << "no key read within 5 s of a lone Esc";
  EXPECT_EQ(got.substr(1), std::string("\x1b\0", 2));
  // The delay is 25 ms; the bound only tells a wait that ended from one that did not.
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(*keyRead - *escSent).count(), 2000);
}

}  // namespace
