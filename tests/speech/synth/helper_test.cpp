// The helper that makes the speech server's sounds.
#include "speech/synth/helper.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child.h"
#include "speech/protocol/messages.h"
#include "speech/synth/shaping.h"

namespace speech::synth {
namespace {

// The helpers this thread has started that are still running.
std::vector<pid_t> RunningHelpers() {
  const std::string self = std::to_string(getpid());
  std::istringstream children(playmodl_test::ReadAll("/proc/" + self + "/task/" + self + "/children"));
  std::vector<pid_t> found;
  for (pid_t child = 0; children >> child;) {
    const std::string name = playmodl_test::ReadAll("/proc/" + std::to_string(child) + "/comm");
    if (name == "playmodl-espeak\n" && !playmodl_test::ProcessEnded(child)) found.push_back(child);
  }
  return found;
}

// A helper lost between two sounds (killed, say) is started again for the
// next, which is made as the first was.
TEST(EspeakHelper, AHelperLostIsStartedAgainForTheNextSound) {
  EspeakHelper maker(SPEECH_PROGRAM_PATH);
  ASSERT_EQ(maker.Error(), "");
  const auto first = maker.Speak('G', EspeakRate(protocol::DefaultSpeed));
  ASSERT_TRUE(first && !first->empty());
  const std::vector<pid_t> helpers = RunningHelpers();
  ASSERT_EQ(helpers.size(), 1U);
  ASSERT_EQ(kill(helpers[0], SIGKILL), 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!RunningHelpers().empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(RunningHelpers().empty()) << "the helper did not end";

  const auto again = maker.Speak('G', EspeakRate(protocol::DefaultSpeed));
  ASSERT_TRUE(again) << "no sound once the helper was lost";
  EXPECT_EQ(*again, *first);
  const std::vector<pid_t> now = RunningHelpers();
  ASSERT_EQ(now.size(), 1U);
  EXPECT_NE(now[0], helpers[0]);
}


}  // namespace
}  // namespace speech::synth
