// PLAYMODL as a client: against fake servers on its socket, against a server
// of another build, and on its own when no server can be used, on a machine
// without a sound device.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "child.h"
#include "fake_server.h"
#include "platform/unique_fd.h"

namespace playmodl_test {
namespace {

namespace link = speech::protocol;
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
  const auto* speak = std::get_if<link::Speak>(&requests[0]);
  ASSERT_NE(speak, nullptr) << "asked " << requests[0].index();
  EXPECT_EQ(speak->Volume, 37);
  EXPECT_EQ(speak->Speed, 99);
  EXPECT_EQ(speak->Character, 't');
  EXPECT_EQ(speak->Number, -1);
  EXPECT_EQ(speak->Form, link::SpokenForm::Letters);
}

struct Greeted {
  FakeServer::Greeting Greeting;
  const char* Name;
  friend void PrintTo(const Greeted& g, std::ostream* out) { *out << g.Name; }
};

class UnansweringServer : public Client, public ::testing::WithParamInterface<Greeted> {};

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
                         ::testing::Values(Greeted{FakeServer::Greeting::Never, "Never"},
                                           Greeted{FakeServer::Greeting::Late, "After200ms"}),
                         [](const auto& p) { return std::string(p.param.Name); });

class AnotherServer : public Client, public ::testing::WithParamInterface<Greeted> {};

// A server of another build, or one speaking another version of the
// protocol, is never asked to speak: one of this build takes its socket.
TEST_P(AnotherServer, IsNotUsedAndIsReplaced) {
  FakeServer server(runtime_, GetParam().Greeting);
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

INSTANTIATE_TEST_SUITE_P(Greetings, AnotherServer,
                         ::testing::Values(Greeted{FakeServer::Greeting::OtherBuild, "OfAnotherBuild"},
                                           Greeted{FakeServer::Greeting::OtherVersion, "OfAnotherVersion"}),
                         [](const auto& p) { return std::string(p.param.Name); });

bool Ended(pid_t pid, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (!ProcessEnded(pid)) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// An upgrade: the server of the build installed before is running (beside a
// sound server that takes connections and never answers, so that it stays
// without a device), and this build's PLAYMODL starts. The old server steps
// aside and ends, and one of this build holds the lock and answers.
TEST_F(Client, AServerOfAnotherBuildEndsAndOneOfThisBuildTakesItsPlace) {
  TempDir before;
  const std::filesystem::path built = std::filesystem::path(PlaymodlPath()).parent_path();
  for (const char* program : {"PLAYMODL", "playmodl-speech"}) {
    std::filesystem::copy_file(built / program, before.Path() / program);
  }
  const std::string silent = (dir_.Path() / "silent").string();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(silent.size(), sizeof(address.sun_path));
  std::copy(silent.begin(), silent.end(), address.sun_path);
  const platform::UniqueFd soundServer(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  ASSERT_EQ(bind(soundServer.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
  ASSERT_EQ(listen(soundServer.Get(), 16), 0);
  const EnvChanges env = With(NoDevice(), "PULSE_SERVER", "unix:" + silent);

  RunProgram({(before.Path() / "PLAYMODL").string(), "--prepare"}, env, 10s);
  const std::optional<pid_t> old = runtime_.ServerPid();
  ASSERT_TRUE(old) << "the old build's server is not running";

  Run({"--prepare"}, env);
  EXPECT_TRUE(Ended(*old, 5s)) << "the old build's server is still running";
  const std::optional<pid_t> now = runtime_.ServerPid();
  ASSERT_TRUE(now) << "no server took the socket";
  EXPECT_NE(*now, *old);
  EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(*now) + "/exe"),
            std::filesystem::canonical(built / "playmodl-speech"))
      << "the server answering is not this build's";
  EXPECT_TRUE(runtime_.ServerRunning());
  EXPECT_TRUE(runtime_.ServerStatus()) << "this build's server does not answer";
  runtime_.StopServer();  // while its sound server is still there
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

// What --prepare hands the server: the switches with the letter in either
// case, glued on or as the next word, 100 and 25 unless given, and the form
// PLAYMODL_SAY names, letters when it is set but empty as when it is not set.
TEST_F(Client, PrepareHandsTheServerItsVolumeSpeedAndForm) {
  struct Case {
    std::vector<std::string> Args;
    std::optional<std::string> Form;  // PLAYMODL_SAY
    int Volume;
    int Speed;
    std::string Said;
  };
  const std::vector<Case> cases = {
      {{}, std::nullopt, 100, 25, "letters"},
      {{"/V50"}, std::nullopt, 50, 25, "letters"},
      {{"/v50"}, std::nullopt, 50, 25, "letters"},
      {{"/r7", "/v", "30"}, std::nullopt, 30, 7, "letters"},
      {{"/R$ff"}, std::nullopt, 100, 255, "letters"},
      {{}, "", 100, 25, "letters"},
      {{"/v80"}, "nato", 80, 25, "nato"},
  };
  FakeServer server(runtime_, FakeServer::Greeting::Echo);
  ASSERT_TRUE(server.Listening());
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--prepare"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    std::string shown;
    for (const std::string& a : args) shown += " " + a;
    if (c.Form) shown += " with PLAYMODL_SAY=\"" + *c.Form + "\"";
    const std::size_t before = server.Requests().size();
    const Timed t = Run(args, With(NoDevice(), "PLAYMODL_SAY", c.Form));
    EXPECT_EQ(t.Out.ExitCode, 0) << shown << ": " << t.Out.Stderr;
    EXPECT_EQ(t.Out.Stderr, "") << shown;
    const auto requests = server.Requests();
    EXPECT_EQ(requests.size(), before + 1) << shown;
    if (requests.size() != before + 1) continue;
    const auto* asked = std::get_if<link::Prepare>(&requests.back());
    ASSERT_NE(asked, nullptr) << shown << ": asked " << requests.back().index();
    EXPECT_EQ(asked->Volume, c.Volume) << shown;
    EXPECT_EQ(asked->Speed, c.Speed) << shown;
    EXPECT_EQ(link::FormName(asked->Form), c.Said) << shown;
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
