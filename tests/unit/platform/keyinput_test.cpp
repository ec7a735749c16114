// The keys' reader on a pseudo-terminal of the test's own, in raw mode as
// the backends keep it: what it reads at once, where the queue of decoded
// keys stops it, and the terminal's end; and the bound on waiting for a child.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "pc/keydecoder.h"
#include "platform/keyinput.h"
#include "platform/unique_fd.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using platform::UniqueFd;

// A pty: the test types on the master; the reader reads the raw slave.
struct Pty {
  Pty() {
    master = UniqueFd(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
    if (!master.IsOpen() || ::grantpt(master.Get()) != 0 || ::unlockpt(master.Get()) != 0) return;
    slave = UniqueFd(::open(::ptsname(master.Get()), O_RDWR | O_NOCTTY | O_CLOEXEC));
    termios modes{};
    if (::tcgetattr(slave.Get(), &modes) != 0) return;
    ::cfmakeraw(&modes);
    if (::tcsetattr(slave.Get(), TCSANOW, &modes) != 0) slave = UniqueFd();
  }
  bool Ready() const { return slave.IsOpen(); }
  // Types what the terminal takes of bytes from at; how much that was.
  std::size_t Type(const std::string& bytes, std::size_t at) {
    const ssize_t n = ::write(master.Get(), bytes.data() + at, bytes.size() - at);
    return n > 0 ? static_cast<std::size_t>(n) : 0;
  }

  UniqueFd master, slave;
};

// Keys typed as letters a to z over and over, so that order shows.
std::string Letters(std::size_t count) {
  std::string s;
  for (std::size_t i = 0; i < count; ++i) s += static_cast<char>('a' + i % 26);
  return s;
}

// Takes every key the reader holds, as the characters they are.
std::string TakeAll(platform::KeyInput& keys) {
  std::string taken;
  while (std::optional<pc::PcKey> key = keys.Next()) taken += static_cast<char>(key->Char);
  return taken;
}

// Several reads' worth typed ahead (a paste before a stop, say) is read at
// once, not one read's worth.
TEST(KeysOnAPty, WhatTheTerminalHoldsIsReadAtOnce) {
  Pty pty;
  ASSERT_TRUE(pty.Ready());
  const std::string typed = Letters(10000);  // under a pty's own buffer, over two reads
  std::size_t written = 0;
  for (int i = 0; i < 100 && written < typed.size(); ++i) {
    written += pty.Type(typed, written);
    if (written < typed.size()) std::this_thread::sleep_for(1ms);
  }
  ASSERT_EQ(written, typed.size()) << "the pty holds less than this";
  pollfd arrived{pty.slave.Get(), POLLIN, 0};
  ASSERT_EQ(::poll(&arrived, 1, 2000), 1);
  platform::KeyInput keys;
  keys.Open(pty.slave.Get(), true);
  keys.ReadReady();
  EXPECT_EQ(TakeAll(keys), typed);
}

// Typed far beyond the queue's limit while nothing is taken: reading stops
// there, with the rest left in the terminal; taken, everything comes in order.
TEST(KeysOnAPty, AFullQueueLeavesTheRestInTheTerminal) {
  Pty pty;
  ASSERT_TRUE(pty.Ready());
  platform::KeyInput keys;
  keys.Open(pty.slave.Get(), true);
  constexpr std::size_t OneRead = 4096;
  const std::string typed = Letters(pc::KeyDecoder::QueueLimit + 3 * OneRead);
  std::size_t written = 0;
  Clock::time_point progress = Clock::now();
  while (written < typed.size() && Clock::now() - progress < 300ms) {
    if (const std::size_t n = pty.Type(typed, written)) {
      written += n;
      progress = Clock::now();
    }
    keys.Wait(-1, 1);
  }
  for (int i = 0; i < 20; ++i) keys.Wait(-1, 5);
  const std::string held = TakeAll(keys);
  EXPECT_GE(held.size(), pc::KeyDecoder::QueueLimit);
  EXPECT_LT(held.size(), pc::KeyDecoder::QueueLimit + OneRead) << "read on past the limit";

  std::string taken = held;
  const Clock::time_point giveUp = Clock::now() + 10s;
  while (taken.size() < typed.size() && Clock::now() < giveUp) {
    written += pty.Type(typed, written);
    keys.Wait(-1, 5);
    taken += TakeAll(keys);
  }
  EXPECT_EQ(taken.size(), typed.size());
  EXPECT_TRUE(taken == typed) << "keys lost or out of order";
}

// The terminal's other end closed: end of file, and the reader says the
// terminal has gone rather than waiting on it again and again.
TEST(KeysOnAPty, EndOfFileIsTheTerminalGone) {
  Pty pty;
  ASSERT_TRUE(pty.Ready());
  platform::KeyInput keys;
  keys.Open(pty.slave.Get(), true);
  pty.master = UniqueFd();
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < 10 && !keys.Gone(); ++i) keys.Wait(-1, 1000);
  EXPECT_TRUE(keys.Gone());
  EXPECT_LT(Clock::now() - start, 5s);
}

// NUCLEOPAD_CHILD_LIMIT_MS may shorten the 10 s wait for a child, never
// lengthen it: the first wait asks for no more than the limit in force.
struct LimitCase {
  const char* Name;
  const char* Value;
  pc::Millis Limit;
  friend void PrintTo(const LimitCase& c, std::ostream* out) { *out << c.Name; }
};

class ChildLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(ChildLimit, BoundsTheWait) {
  struct Stopped {};
  ::setenv("NUCLEOPAD_CHILD_LIMIT_MS", GetParam().Value, 1);
  int fd = -1;
  pc::Millis first = -1;
  try {
    platform::RunToEnd({"sleep", "1000"}, [] {}, [&](int endFd, pc::Millis timeout) {
      fd = endFd;
      first = timeout;
      throw Stopped{};  // the child is ended and reaped on the way out
    });
  } catch (const Stopped&) {
  }
  ::unsetenv("NUCLEOPAD_CHILD_LIMIT_MS");
  ASSERT_GE(fd, 0) << "this kernel gives no pidfd, and the waits are short ones";
  EXPECT_LE(first, GetParam().Limit);
  EXPECT_GT(first, GetParam().Limit - 1000);
}

INSTANTIATE_TEST_SUITE_P(Table, ChildLimit,
                         ::testing::Values(LimitCase{"Shorter", "1500", 1500}, LimitCase{"TheMost", "10000", 10000},
                                           LimitCase{"OverTheMost", "10001", 10000},
                                           LimitCase{"Zero", "0", 10000}),
                         [](const auto& param) { return std::string(param.param.Name); });

}  // namespace
