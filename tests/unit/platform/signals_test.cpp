// The signal handlers without a terminal: every signal that would end the
// process is noted as a request to end (a hangup first), the handlers are
// given back as they were, and a crash runs the save it was given, once,
// before the signal ends the process.
#include <gtest/gtest.h>

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/signals.h"

namespace {

namespace signals = platform::signals;

class Handlers : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(signals::Install(-1, termios{})); }
  void TearDown() override { signals::Uninstall(); }
};

std::vector<int> EndingSignals() {
  std::vector<int> all = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM,   SIGUSR1,   SIGUSR2, SIGALRM,
                          SIGPWR,  SIGVTALRM, SIGPROF, SIGXCPU, SIGSTKFLT, SIGIO};
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) all.push_back(sig);
  return all;
}

TEST_F(Handlers, EverySignalThatWouldEndTheProcessAsksToEnd) {
  for (int sig : EndingSignals()) {
    ASSERT_EQ(::raise(sig), 0) << sig;  // with the default, this process would be gone
    EXPECT_EQ(signals::Take().Terminate, sig) << strsignal(sig);
  }
  EXPECT_EQ(signals::Take().Terminate, 0);
}

TEST_F(Handlers, AHangupWinsOverTheOthers) {
  ::raise(SIGTERM);
  ::raise(SIGHUP);
  ::raise(SIGUSR1);
  EXPECT_EQ(signals::Take().Terminate, SIGHUP);
}

TEST(HandlersGivenBack, AreTheOnesFoundBefore) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction old {};
  ASSERT_EQ(::sigaction(SIGUSR2, &ignore, &old), 0);
  std::vector<void (*)(int)> before;
  for (int sig = 1; sig < NSIG; ++sig) {
    struct sigaction now {};
    before.push_back(::sigaction(sig, nullptr, &now) == 0 ? now.sa_handler : nullptr);
  }
  ASSERT_TRUE(signals::Install(-1, termios{}));
  signals::Uninstall();
  for (int sig = 1; sig < NSIG; ++sig) {
    struct sigaction now {};
    if (::sigaction(sig, nullptr, &now) != 0) continue;
    // A write to a pipe without a reader or past the file size limit fails
    // and is reported for the rest of the run, the emergency save included.
    if (sig == SIGPIPE || sig == SIGXFSZ)
      EXPECT_EQ(now.sa_handler, SIG_IGN) << sig;
    else
      EXPECT_EQ(now.sa_handler, before[static_cast<std::size_t>(sig - 1)]) << sig;
  }
  ::sigaction(SIGUSR2, &old, nullptr);
}

// The save a crash makes; its report line goes to standard error.
std::size_t SaveForTest(char* report, std::size_t capacity) {
  constexpr char Line[] = "saved by the crash handler\n";
  const std::size_t n = sizeof Line - 1 < capacity ? sizeof Line - 1 : capacity;
  std::memcpy(report, Line, n);
  return n;
}
// A save that crashes itself.
std::size_t SaveThatCrashes(char*, std::size_t) {
  ::raise(SIGBUS);
  return 0;
}

void CrashWith(signals::CrashSave save, int sig) {
  signals::SetCrashSave(save);
  if (!signals::Install(-1, termios{})) std::_Exit(2);
  ::raise(sig);
  std::_Exit(3);  // never reached: the signal ends the process
}

using CrashDeathTest = ::testing::Test;

TEST_F(CrashDeathTest, SavesThenDiesByTheSignal) {
  for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGSYS, SIGTRAP})
    EXPECT_EXIT(CrashWith(SaveForTest, sig), ::testing::KilledBySignal(sig), "saved by the crash handler") << sig;
}

// A crash inside the save: no second save, the process still dies.
TEST_F(CrashDeathTest, ACrashInTheSaveEndsIt) {
  EXPECT_EXIT(CrashWith(SaveThatCrashes, SIGSEGV), ::testing::KilledBySignal(SIGBUS), "");
}

}  // namespace
