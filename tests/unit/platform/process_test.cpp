// Child programs: the end of a child is seen through its descriptor, and a
// child that must go is ended with everything it started, a part that
// ignores SIGTERM included, and reaped.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/keyinput.h"
#include "platform/process.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class ChildProcesses : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/nucleopad-process-XXXXXX";
    dir_ = ::mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A shell that starts a sleeper in the background, notes its number and
  // waits for it; with ignoring, both ignore SIGTERM.
  std::optional<platform::ChildProcess> StartFamily(bool ignoring) {
    const std::string script = std::string(ignoring ? "trap '' TERM; " : "") + "sleep 1000 & echo $! >" +
                               (dir_ / "sleeper").string() + "; wait";
    std::optional<platform::ChildProcess> child = platform::ChildProcess::Start({"sh", "-c", script});
    for (int i = 0; i < 500 && !fs::exists(dir_ / "sleeper"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the number written out whole
    std::ifstream(dir_ / "sleeper") >> sleeper_;
    return child;
  }
  // The sleeper has ended: gone, or a zombie left for whoever adopted it.
  bool SleeperEnded() const {
    std::ifstream stat("/proc/" + std::to_string(sleeper_) + "/stat");
    std::string pid, name, state;
    return !(stat >> pid >> name >> state) || state == "Z" || state == "X";
  }
  // No child of this process is left, running or unreaped.
  static bool NoChildLeft() { return ::waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD; }

  fs::path dir_;
  pid_t sleeper_ = 0;
};

TEST_F(ChildProcesses, TheEndIsSeenOnTheDescriptor) {
  std::optional<platform::ChildProcess> child = platform::ChildProcess::Start({"sh", "-c", "sleep 0.2"});
  ASSERT_TRUE(child);
  ASSERT_GE(child->EndFd(), 0) << "this kernel gives no pidfd";
  EXPECT_FALSE(child->Ended());
  pollfd fd{child->EndFd(), POLLIN, 0};
  ASSERT_EQ(::poll(&fd, 1, 10000), 1);
  EXPECT_TRUE(fd.revents & POLLIN);
  EXPECT_TRUE(child->Ended());
  EXPECT_TRUE(NoChildLeft());
}

TEST_F(ChildProcesses, StopEndsTheWholeGroupBySigterm) {
  std::optional<platform::ChildProcess> child = StartFamily(false);
  ASSERT_TRUE(child);
  ASSERT_GT(sleeper_, 0);
  const Clock::time_point start = Clock::now();
  child->Stop();
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(platform::ChildProcess::StopGraceMs));
  EXPECT_TRUE(child->Ended());
  EXPECT_TRUE(NoChildLeft());
  for (int i = 0; i < 100 && !SleeperEnded(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(SleeperEnded());
}

TEST_F(ChildProcesses, StopKillsWhatIgnoresSigtermAfterTheGrace) {
  std::optional<platform::ChildProcess> child = StartFamily(true);
  ASSERT_TRUE(child);
  ASSERT_GT(sleeper_, 0);
  const Clock::time_point start = Clock::now();
  child->Stop();
  const auto took = Clock::now() - start;
  EXPECT_GE(took, std::chrono::milliseconds(platform::ChildProcess::StopGraceMs - 50));
  EXPECT_LT(took, std::chrono::seconds(5));
  EXPECT_TRUE(NoChildLeft());
  for (int i = 0; i < 100 && !SleeperEnded(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(SleeperEnded());
}

TEST_F(ChildProcesses, GoingOutOfScopeEndsAndReaps) {
  {
    std::optional<platform::ChildProcess> child = StartFamily(true);
    ASSERT_TRUE(child);
    ASSERT_GT(sleeper_, 0);
  }
  EXPECT_TRUE(NoChildLeft());
  for (int i = 0; i < 100 && !SleeperEnded(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(SleeperEnded());
}

// A child that ended by itself leaves its group alone once reaped, and a
// later Stop does nothing.
TEST_F(ChildProcesses, StopAfterTheEndDoesNothing) {
  std::optional<platform::ChildProcess> child = platform::ChildProcess::Start({"true"});
  ASSERT_TRUE(child);
  for (int i = 0; i < 1000 && !child->Ended(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(child->Ended());
  const Clock::time_point start = Clock::now();
  child->Stop();
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(100));
  EXPECT_TRUE(NoChildLeft());
}

// How a run to the end went, and why it failed: the program's own first line
// on standard error (control characters shown as "?"), else how it ended.
TEST_F(ChildProcesses, ARunToTheEndSaysWhyItFailed) {
  struct Case {
    std::string Script;
    bool Succeeded;
    std::string Why;
  };
  const std::vector<Case> cases = {
      {"echo fine >&2; exit 0", true, ""},
      {"echo 'PLAYMODL: no sound device' >&2; echo second >&2; exit 1", false, "PLAYMODL: no sound device"},
      {"printf 'bad\\033[2Jline\\r\\n' >&2; exit 1", false, "bad?[2Jline"},
      {"exit 3", false, "sh ended with exit code 3"},
      {"kill -SEGV $$", false, "sh was ended by signal 11 (Segmentation fault)"},
  };
  const auto wait = [](int fd, pc::Millis timeout) {
    pollfd p{fd, POLLIN, 0};
    ::poll(&p, fd >= 0 ? 1 : 0, static_cast<int>(timeout));
  };
  for (const Case& c : cases) {
    const pc::ProgramRun run = platform::RunToEnd({"sh", "-c", c.Script}, [] {}, wait, true);
    EXPECT_TRUE(run.Started) << c.Script;
    EXPECT_EQ(run.Succeeded, c.Succeeded) << c.Script;
    EXPECT_EQ(run.Why, c.Why) << c.Script;
  }
  EXPECT_FALSE(platform::RunToEnd({(dir_ / "nothing-here").string()}, [] {}, wait, true).Started);
  // Not kept, standard error says nothing.
  EXPECT_EQ(platform::RunToEnd({"sh", "-c", "echo said >&2; exit 3"}, [] {}, wait).Why, "sh ended with exit code 3");
  EXPECT_TRUE(NoChildLeft());
}

}  // namespace
