// The editor's tone against fake speech servers: a server without a sound
// device gives no tone (the editor rings the bell instead), and a server
// that has gone is left for the next one at the next tone.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "child.h"
#include "fake_server.h"
#include "platform/tone.h"

namespace playmodl_test {
namespace {

namespace link = speech::protocol;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class Tone : public ::testing::Test {
 protected:
  // The tone finds its server through XDG_RUNTIME_DIR: the test's own folder.
  void SetUp() override {
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) old_ = old;
    setenv("XDG_RUNTIME_DIR", runtime_.Path().c_str(), 1);
  }
  void TearDown() override {
    if (old_)
      setenv("XDG_RUNTIME_DIR", old_->c_str(), 1);
    else
      unsetenv("XDG_RUNTIME_DIR");
  }

  static bool AskedForATone(FakeServer& server) {
    const auto requests = server.Requests();
    return std::any_of(requests.begin(), requests.end(),
                       [](const link::Message& m) { return std::holds_alternative<link::Tone>(m); });
  }

  SpeechRuntime runtime_;
  std::optional<std::string> old_;
};

// Each tone waits only 1.5 ms for its answer, which a busy machine may
// miss: tones are tried until one has reached the server.
TEST_F(Tone, AServerWithoutASoundDeviceGivesNone) {
  FakeServer server(runtime_, FakeServer::Greeting::NoDevice);
  ASSERT_TRUE(server.Listening());
  platform::Tone tone;
  for (int i = 0; i < 50 && !AskedForATone(server); ++i) {
    EXPECT_FALSE(tone.Start(500)) << "a tone taken as sounding, though the server has no device";
    tone.Stop();
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_TRUE(AskedForATone(server)) << "no tone reached the server";
}

// The server ends (the connection closes) and another starts at the socket:
// the next tone goes to the new one, not to the closed connection.
TEST_F(Tone, AfterTheServerRestartsTheNextToneReachesTheNewOne) {
  std::optional<FakeServer> server;
  server.emplace(runtime_, FakeServer::Greeting::Echo);
  ASSERT_TRUE(server->Listening());
  platform::Tone tone;
  bool sounded = false;
  for (int i = 0; i < 50 && !sounded; ++i) {
    sounded = tone.Start(500);
    if (!sounded) std::this_thread::sleep_for(20ms);
  }
  ASSERT_TRUE(sounded) << "no tone from a server that sounds them";
  tone.Stop();

  server.reset();
  std::filesystem::remove(runtime_.Socket());
  server.emplace(runtime_, FakeServer::Greeting::Echo);
  ASSERT_TRUE(server->Listening());
  tone.Start(500);
  const auto giveUp = Clock::now() + 2s;
  while (server->Hellos() == 0 && Clock::now() < giveUp) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(server->Hellos(), 1) << "the first tone after the restart did not reach the new server";
}

}  // namespace
}  // namespace playmodl_test
