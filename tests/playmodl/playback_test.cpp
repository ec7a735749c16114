// PLAYMODL playing for real: a PulseAudio server of this test's own with a
// null sink, the sink's monitor recorded with parec while PLAYMODL speaks the
// four bases one after another, and each base's sound found in the recording
// once, in order, with nothing else audible.
//
// Exits 77, which CTest counts as skipped, only when no server can be started
// on this machine; anything that goes wrong once one runs is a failure.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "child.h"

namespace playmodl_test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr int Rate = 22050;
constexpr const char* Sink = "playmodl_test";

struct Server {
  fs::path Root;
  fs::path Socket;
  fs::path Log;
  Background Process;
  EnvChanges ClientEnv;
};

Server* server = nullptr;

// The server keeps everything under root: no session bus, no user config, no
// cookie in the real home, and it ends by itself if this test dies with it
// left running. The sink takes the samples in PLAYMODL's own format, so what
// reaches the monitor is what PLAYMODL wrote. The null sink's rewinds make it
// run slower than real time on some machines; it needs none here.
std::string StartServer(Server& s) {
  for (const char* dir : {"home", "runtime", "pulse"}) {
    fs::create_directories(s.Root / dir);
    chmod((s.Root / dir).c_str(), 0700);
  }
  s.Socket = s.Root / "native";
  s.Log = s.Root / "server.log";
  { std::ofstream(s.Root / "client.conf") << "autospawn = no\n"; }
  const EnvChanges common = {
      {"HOME", (s.Root / "home").string()},
      {"XDG_RUNTIME_DIR", (s.Root / "runtime").string()},
      {"PULSE_RUNTIME_PATH", (s.Root / "pulse").string()},
      {"PULSE_STATE_PATH", (s.Root / "pulse").string()},
      {"PULSE_CLIENTCONFIG", (s.Root / "client.conf").string()},
      {"PULSE_SERVER", std::nullopt},
      {"PULSE_SINK", std::nullopt},
      {"DBUS_SESSION_BUS_ADDRESS", "disabled:"},
      {"DISPLAY", std::nullopt},
      {"PLAYMODL_WAV", std::nullopt},
  };
  s.Process = Background({"pulseaudio", "-n", "--daemonize=no", "--use-pid-file=no", "--exit-idle-time=30",
                          "--log-target=stderr", "--log-level=notice",
                          "--load=module-native-protocol-unix auth-anonymous=1 socket=" + s.Socket.string(),
                          std::string("--load=module-null-sink norewinds=1 format=s16le channels=1 rate=") +
                              std::to_string(Rate) + " sink_name=" + Sink},
                         common, {}, s.Log);
  if (!s.Process.Started()) return "pulseaudio cannot be started (is it installed?)";
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!fs::exists(s.Socket)) {
    if (!s.Process.Running()) return "pulseaudio ended at once:\n" + ReadAll(s.Log);
    if (std::chrono::steady_clock::now() > deadline) return "pulseaudio never opened its socket:\n" + ReadAll(s.Log);
    std::this_thread::sleep_for(10ms);
  }
  s.ClientEnv = common;
  s.ClientEnv.emplace_back("PULSE_SERVER", "unix:" + s.Socket.string());
  return {};
}

std::vector<std::int16_t> ReadRaw(const fs::path& file) {
  const std::string bytes = ReadAll(file);
  std::vector<std::int16_t> samples(bytes.size() / 2);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const auto lo = static_cast<unsigned char>(bytes[2 * i]);
    const auto hi = static_cast<unsigned char>(bytes[2 * i + 1]);
    samples[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | hi << 8));
  }
  return samples;
}

struct Match {
  std::size_t At = 0;
  double Correlation = 0;
};

// Where the sound fits the recording best, at or after from.
Match BestMatch(const std::vector<std::int16_t>& recording, const std::vector<std::int16_t>& sound,
                std::size_t from) {
  Match best;
  if (sound.empty() || recording.size() < sound.size()) return best;
  double soundEnergy = 0;
  for (std::int16_t v : sound) soundEnergy += static_cast<double>(v) * v;
  for (std::size_t at = from; at + sound.size() <= recording.size(); ++at) {
    double dot = 0;
    double energy = 0;
    for (std::size_t i = 0; i < sound.size(); ++i) {
      const double r = recording[at + i];
      dot += r * sound[i];
      energy += r * r;
    }
    const double c = energy > 0 ? dot / std::sqrt(energy * soundEnergy) : 0;
    if (c > best.Correlation) best = {at, c};
  }
  return best;
}

TEST(Playback, EachBaseReachesTheSinkOnceAndInOrder) {
  ASSERT_NE(server, nullptr);
  TempDir dir;
  const std::vector<std::string> bases = {"A", "C", "G", "T"};

  // What each base should sound like, from PLAYMODL itself.
  std::vector<std::vector<std::int16_t>> expected;
  for (const std::string& base : bases) {
    const fs::path wav = dir.Path() / (base + ".wav");
    const Outcome out = RunProgram({PlaymodlPath(), "/V100", "/R25", "/S", base}, {{"PLAYMODL_WAV", wav.string()}});
    ASSERT_EQ(out.ExitCode, 0) << out.Stderr;
    const std::optional<Wav> w = ReadWav(wav);
    ASSERT_TRUE(w && w->SampleRate == Rate && !w->Samples.empty());
    expected.push_back(w->Samples);
  }

  const fs::path raw = dir.Path() / "monitor.raw";
  const fs::path recorderLog = dir.Path() / "parec.log";
  Background recorder({"parec", std::string("--device=") + Sink + ".monitor", "--format=s16le",
                       "--rate=" + std::to_string(Rate), "--channels=1", "--raw", "--latency-msec=10"},
                      server->ClientEnv, raw, recorderLog);
  ASSERT_TRUE(recorder.Started()) << "parec cannot be started (pulseaudio-utils)";
  std::this_thread::sleep_for(500ms);
  ASSERT_TRUE(recorder.Running()) << ReadAll(recorderLog);

  for (const std::string& base : bases) {
    const Outcome out = RunProgram({PlaymodlPath(), "/V100", "/R25", "/S", base}, server->ClientEnv);
    EXPECT_EQ(out.ExitCode, 0) << base << ": " << out.Stderr;
    EXPECT_EQ(out.Stderr, "") << base;
  }
  std::this_thread::sleep_for(500ms);
  recorder.Stop();

  const std::vector<std::int16_t> recording = ReadRaw(raw);
  ASSERT_GT(recording.size(), static_cast<std::size_t>(Rate)) << "the recorder heard almost nothing";
  std::vector<bool> explained(recording.size(), false);
  std::size_t from = 0;
  for (std::size_t b = 0; b < bases.size(); ++b) {
    const Match m = BestMatch(recording, expected[b], from);
    EXPECT_GT(m.Correlation, 0.95) << bases[b] << " is not in the recording as PLAYMODL made it";
    std::printf("%s: at %.3f s of the recording, correlation %.4f\n", bases[b].c_str(),
                static_cast<double>(m.At) / Rate, m.Correlation);
    std::fill(explained.begin() + static_cast<std::ptrdiff_t>(m.At),
              explained.begin() + static_cast<std::ptrdiff_t>(m.At + expected[b].size()), true);
    from = m.At + expected[b].size();
  }
  // Nothing else was heard: no base twice, no click at the start or end.
  std::size_t stray = 0;
  for (std::size_t i = 0; i < recording.size(); ++i) {
    if (!explained[i] && std::abs(int{recording[i]}) > 200) ++stray;
  }
  EXPECT_LT(stray, static_cast<std::size_t>(Rate / 1000)) << "audible samples outside the four bases";
}

}  // namespace
}  // namespace playmodl_test

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  playmodl_test::TempDir root;
  playmodl_test::Server server;
  server.Root = root.Path();
  if (const std::string why = playmodl_test::StartServer(server); !why.empty()) {
    std::printf("skipped: no PulseAudio server could be started here: %s\n", why.c_str());
    return 77;
  }
  playmodl_test::server = &server;
  const int result = RUN_ALL_TESTS();
  server.Process.Stop();
  return result;
}
