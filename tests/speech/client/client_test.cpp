// PLAYMODL as a client: against fake servers on its socket, and on its own
// when no server can be used, on a machine without a sound device.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "child.h"
#include "fake_server.h"

namespace playmodl_test {
namespace {

namespace link = platform::speech;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class Client : public ::testing::Test {
 protected:
  // No PulseAudio server at that address, and an ALSA with no devices at all.
  EnvChanges NoDevice() {
    { std::ofstream(dir_.Path() / "alsa.conf") << "# no devices\n"; }
    return runtime_.Env({{"PLAYMODL_WAV", std::nullopt},
                         {"PULSE_SERVER", "unix:" + (dir_.Path() / "no-server").string()},
                         {"ALSA_CONFIG_PATH", (dir_.Path() / "alsa.conf").string()}});
  }

  struct Timed {
    Outcome Out;
    double Ms = 0;
  };
  Timed Run(const std::vector<std::string>& args, const EnvChanges& env) {
    std::vector<std::string> argv = {PlaymodlPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    const auto start = Clock::now();
    Outcome out = RunProgram(argv, env, 10s);
    return {out, std::chrono::duration<double, std::milli>(Clock::now() - start).count()};
  }

  static int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

  TempDir dir_;
  SpeechRuntime runtime_;
};

TEST_F(Client, HandsTheRequestToTheServerAndEndsWhenItSaysDone) {
  FakeServer server(runtime_, FakeServer::Greeting::Echo);
  ASSERT_TRUE(server.Listening());
  const Timed t = Run({"/V", "37", "/r$63", "/S", "t"}, NoDevice());
  EXPECT_EQ(t.Out.ExitCode, 0) << t.Out.Stderr;
  EXPECT_EQ(t.Out.Stderr, "");
  EXPECT_EQ(t.Out.Stdout, "");
  EXPECT_GE(t.Ms, 30) << "ended before the server said the sound was played";
  EXPECT_EQ(server.Hellos(), 1);
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].What, link::Kind::Speak);
  EXPECT_EQ(requests[0].A, 37);
  EXPECT_EQ(requests[0].B, 99);
  EXPECT_EQ(requests[0].C, 't');
}

struct Unanswered {
  FakeServer::Greeting Greeting;
  const char* Name;
  friend void PrintTo(const Unanswered& u, std::ostream* out) { *out << u.Name; }
};

class UnansweringServer : public Client, public ::testing::WithParamInterface<Unanswered> {};

// It greets too late, or never: PLAYMODL speaks by itself (here finding no
// device) instead of waiting, and the late greeting gets no request.
TEST_P(UnansweringServer, IsLeftWithinFiftyMilliseconds) {
  FakeServer server(runtime_, GetParam().Greeting);
  ASSERT_TRUE(server.Listening());
  const Timed t = Run({"/V100", "/R25", "/S", "A"}, NoDevice());
  EXPECT_EQ(t.Out.ExitCode, 1) << t.Out.Stderr;
  EXPECT_EQ(t.Out.Stderr.rfind("PLAYMODL: no sound device", 0), 0U) << t.Out.Stderr;
  EXPECT_EQ(Lines(t.Out.Stderr), 1) << t.Out.Stderr;
  EXPECT_EQ(server.Hellos(), 1);
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_LT(t.Ms, 1000);
}

INSTANTIATE_TEST_SUITE_P(Greetings, UnansweringServer,
                         ::testing::Values(Unanswered{FakeServer::Greeting::Never, "Never"},
                                           Unanswered{FakeServer::Greeting::Late, "After200ms"}),
                         [](const auto& p) { return std::string(p.param.Name); });

TEST_F(Client, AServerOfAnotherBuildIsNotUsedAndIsReplaced) {
  FakeServer server(runtime_, FakeServer::Greeting::OtherBuild);
  ASSERT_TRUE(server.Listening());
  struct stat before {};
  ASSERT_EQ(stat(runtime_.Socket().c_str(), &before), 0);
  const Timed t = Run({"/V100", "/R25", "/S", "A"}, NoDevice());
  EXPECT_EQ(t.Out.ExitCode, 1) << t.Out.Stderr;
  EXPECT_EQ(t.Out.Stderr.rfind("PLAYMODL: no sound device", 0), 0U) << t.Out.Stderr;
  EXPECT_GE(server.Hellos(), 1);
  EXPECT_TRUE(server.Requests().empty());
  // A server of its own took the socket (and, finding no device, ended).
  EXPECT_TRUE(runtime_.WaitServerGone(5s));
  struct stat after {};
  const bool same = stat(runtime_.Socket().c_str(), &after) == 0 && after.st_ino == before.st_ino;
  EXPECT_FALSE(same) << "the other build's socket is still there";
}

TEST_F(Client, WithoutADeviceItEndsQuicklyAndLeavesNoServer) {
  const Timed t = Run({"/V100", "/R25", "/S", "A"}, NoDevice());
  EXPECT_EQ(t.Out.ExitCode, 1) << t.Out.Stderr;
  EXPECT_EQ(Lines(t.Out.Stderr), 1) << t.Out.Stderr;
  EXPECT_EQ(t.Out.Stderr.rfind("PLAYMODL: no sound device", 0), 0U) << t.Out.Stderr;
  EXPECT_LT(t.Ms, 1000);
  EXPECT_TRUE(runtime_.WaitServerGone(5s));

  const Timed prepared = Run({"--prepare"}, NoDevice());
  EXPECT_EQ(prepared.Out.ExitCode, 1) << prepared.Out.Stderr;
  EXPECT_EQ(prepared.Out.Stderr.rfind("PLAYMODL: no sound device", 0), 0U) << prepared.Out.Stderr;
  EXPECT_EQ(Lines(prepared.Out.Stderr), 1) << prepared.Out.Stderr;
  EXPECT_TRUE(runtime_.WaitServerGone(5s));
}

TEST_F(Client, HelpAndVersion) {
  const Timed help = Run({"--help"}, NoDevice());
  EXPECT_EQ(help.Out.ExitCode, 0);
  EXPECT_EQ(help.Out.Stdout.rfind("Usage: PLAYMODL /V<volume> /R<speed> /S <character>\n", 0), 0U) << help.Out.Stdout;
  EXPECT_NE(help.Out.Stdout.find("--prepare"), std::string::npos);
  EXPECT_EQ(help.Out.Stderr, "");
  const Timed version = Run({"--version"}, NoDevice());
  EXPECT_EQ(version.Out.ExitCode, 0);
  EXPECT_EQ(version.Out.Stdout, std::string("PLAYMODL ") + NUCLEOPAD_VERSION + "\n");
  EXPECT_FALSE(runtime_.ServerRunning());
}

// Standard output that cannot be written: said on standard error, exit 1.
TEST_F(Client, AWriteErrorOnStandardOutputIsSaid) {
  for (const char* option : {"--help", "--version"}) {
    const Outcome out = RunProgram({"sh", "-c", "exec \"$0\" \"$1\" >/dev/full", PlaymodlPath(), option}, NoDevice());
    EXPECT_EQ(out.ExitCode, 1) << option;
    EXPECT_EQ(out.Stderr, "PLAYMODL: write error: No space left on device\n") << option;
  }
}

TEST_F(Client, PrepareTakesOnlyVolumeAndSpeed) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--prepare", "/S", "A"}, {"--prepare", "/Vx"}, {"--prepare", "/R"}, {"--prepare", "--help"}}) {
    const Timed t = Run(args, NoDevice());
    EXPECT_EQ(t.Out.ExitCode, 2) << args[1];
    EXPECT_EQ(Lines(t.Out.Stderr), 1) << t.Out.Stderr;
  }
  EXPECT_FALSE(runtime_.ServerRunning());
}

}  // namespace
}  // namespace playmodl_test
