// The run-time error report: the terminal given back, then the one line, and
// the error code as the exit code.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <new>
#include <sstream>

#include "program/mainprog.h"
#include "script.h"

namespace {

// Keys run out as memory does.
class ExhaustedBackend final : public pc::Backend {
 public:
  void Present(const pc::Cells&, int, int) override {}
  void Invalidate() override {}
  pc::PcKey ReadKey() override { throw std::bad_alloc(); }
  void Bell() override {}
  void Sleep(int) override {}
  void RunProgram(const std::vector<std::string>&) override {}
  void Restore() override { std::fputs("[restored]", stdout); }
};

TEST(RunErrorDeathTest, HeapExhaustionEndsWithCode203AndTheReport) {
  // A name of this run's own: another user's file of the same name may be there.
  std::string out = ::testing::TempDir() + "/runerror-" + std::to_string(::getpid()) + ".out";
  EXPECT_EXIT(
      {
        if (!std::freopen(out.c_str(), "w", stdout)) std::abort();
        ExhaustedBackend backend;
        pc::SetBackend(&backend);
        std::exit(core::MainProgram());
      },
      ::testing::ExitedWithCode(203), "");
  std::ifstream in(out, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "[restored]Runtime error 203 at 0000:0034.\r\n");
  std::remove(out.c_str());
}

}  // namespace
