// Saves into pipes and past limits: a reader that goes away, one that never
// reads (the stall limit), a terminating signal during the wait, a file
// size limit.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "machine.h"
#include "platform/atomicfile.h"
#include "platform/signals.h"
#include "writing.h"

namespace {

namespace fs = std::filesystem;
using harness::ReadAll;
using harness::WriteAll;
using writing::Scratch;
using writing::Big;
using writing::EditorSignals;

// A pipe in the scratch folder with a reading end held by the test, so that
// the writer finds a reader there.
class Fifo {
 public:
  explicit Fifo(const char* name) {
    if (::mkfifo(name, 0644) == 0) fd_ = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  }
  ~Fifo() { Close(); }
  Fifo(const Fifo&) = delete;
  Fifo& operator=(const Fifo&) = delete;
  bool Open() const { return fd_ >= 0; }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  // Reads the first count bytes as they come, then goes away.
  std::string ReadThenQuit(std::size_t count) {
    std::string got;
    while (got.size() < count) {
      pollfd ready{fd_, POLLIN, 0};
      if (::poll(&ready, 1, 20000) <= 0) break;
      std::array<char, 100> chunk;
      const ssize_t n = ::read(fd_, chunk.data(), std::min(chunk.size(), count - got.size()));
      if (n > 0) got.append(chunk.data(), static_cast<std::size_t>(n));
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) break;
    }
    Close();
    return got;
  }

 private:
  int fd_ = -1;
};

using Clock = std::chrono::steady_clock;
long long MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A reader that goes away mid-way: the write fails with EPIPE instead of the
// editor being killed by SIGPIPE.
TEST(Pipes, AReaderThatQuitsAfter100BytesFailsTheSave) {
  Scratch scratch;
  EditorSignals signals;
  ASSERT_TRUE(signals.Installed());
  Fifo fifo("pipe");
  ASSERT_TRUE(fifo.Open());
  std::string got;
  std::thread reader([&] { got = fifo.ReadThenQuit(100); });
  const std::string bytes = Big(200000);  // more than the pipe holds
  platform::WriteOutcome outcome = platform::WriteWholeFile("pipe", bytes, platform::WriteMode::Replace);
  reader.join();
  EXPECT_EQ(outcome.Errno, EPIPE);
  EXPECT_EQ(outcome.Reason(), "Broken pipe");
  EXPECT_EQ(got, bytes.substr(0, 100));
  EXPECT_TRUE(fs::is_fifo("pipe"));
  EXPECT_EQ(scratch.Names(), std::vector<std::string>{"pipe"});
}

// A reader that never reads: the write gives up once nothing has gone through
// for the stall limit (shortened here).
TEST(Pipes, AReaderThatNeverReadsFailsTheSaveAfterTheStallLimit) {
  constexpr int Limit = 200;
  harness::EnvScope shorter("NUCLEOPAD_STALL_LIMIT_MS", std::to_string(Limit));
  Scratch scratch;
  EditorSignals signals;
  Fifo fifo("pipe");
  ASSERT_TRUE(fifo.Open());
  const Clock::time_point start = Clock::now();
  platform::WriteOutcome outcome = platform::WriteWholeFile("pipe", Big(200000), platform::WriteMode::Replace);
  const long long took = MsSince(start);
  EXPECT_EQ(outcome.Errno, ETIMEDOUT);
  EXPECT_EQ(outcome.Reason(), "Connection timed out");
  EXPECT_GE(took, Limit);
  EXPECT_LT(took, platform::StallLimitMs);  // generous: only "at the shorter limit" matters
  EXPECT_EQ(scratch.Names(), std::vector<std::string>{"pipe"});
}

// NUCLEOPAD_STALL_LIMIT_MS may shorten the 5 s limit, never lengthen it.
struct StallCase {
  const char* Name;
  const char* Value;
  int Limit;
};
void PrintTo(const StallCase& c, std::ostream* os) { *os << c.Name; }

class StallLimit : public ::testing::TestWithParam<StallCase> {};

TEST_P(StallLimit, OnlyShortens) {
  harness::EnvScope value("NUCLEOPAD_STALL_LIMIT_MS", std::string(GetParam().Value));
  EXPECT_EQ(platform::StallLimit(), GetParam().Limit);
}

INSTANTIATE_TEST_SUITE_P(Table, StallLimit,
                         ::testing::Values(StallCase{"Shorter", "200", 200}, StallCase{"TheMost", "5000", 5000},
                                           StallCase{"OverTheMost", "5001", 5000}, StallCase{"Zero", "0", 5000},
                                           StallCase{"NotANumber", "2s", 5000}, StallCase{"Empty", "", 5000}),
                         [](const auto& param) { return std::string(param.param.Name); });

// SIGTERM while the write waits for room: the wait ends at once, and the
// signal is still there for the terminal backend, which ends the session.
TEST(Pipes, ATerminatingSignalEndsTheWaitAndStaysPending) {
  Scratch scratch;
  EditorSignals signals;
  ASSERT_TRUE(signals.Installed());
  Fifo fifo("pipe");
  ASSERT_TRUE(fifo.Open());
  std::thread sender([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(::getpid(), SIGTERM);
  });
  const Clock::time_point start = Clock::now();
  platform::WriteOutcome outcome = platform::WriteWholeFile("pipe", Big(200000), platform::WriteMode::Replace);
  const long long took = MsSince(start);
  sender.join();
  EXPECT_EQ(outcome.Errno, EINTR);
  EXPECT_LT(took, platform::StallLimitMs);
  EXPECT_EQ(platform::signals::Take().Terminate, SIGTERM);
}

// Under a file size limit ("ulimit -f"), the write fails with EFBIG instead of
// the editor being killed by SIGXFSZ; the old file keeps its bytes.
TEST(Pipes, AFileSizeLimitFailsTheSaveAndKeepsTheOldFile) {
  Scratch scratch;
  EditorSignals signals;
  ASSERT_TRUE(signals.Installed());
  WriteAll("seq.txt", "the old sequence");
  platform::WriteOutcome outcome;
  {
    machine::FileSizeLimit limit(1024);
    outcome = platform::WriteWholeFile("seq.txt", Big(4096), platform::WriteMode::Replace);
  }
  EXPECT_EQ(outcome.Errno, EFBIG);
  EXPECT_EQ(outcome.Reason(), "File too large");
  EXPECT_EQ(ReadAll("seq.txt"), "the old sequence");
  EXPECT_EQ(scratch.Names(), std::vector<std::string>{"seq.txt"});
}

}  // namespace
