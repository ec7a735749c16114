// PLAYMODL playing for real: a PulseAudio server of this test's own with a
// null sink (see StartPulseServer), the sink's monitor recorded with parec.
// The four bases one after another, through the speech server and with
// PLAYMODL speaking by itself: each base's sound found in the recording
// once, in order, trimmed, with nothing else audible. What the speech
// server keeps: each request heard as made alone, at its own volume. The
// speech server's life: one for two PLAYMODLs starting at once, its end when
// idle and on SIGTERM, a stale socket or another build's server replaced, an
// older build's server stepping aside, a sink held mid-sound waited for,
// another user's connection refused. The editor's tone through it.
//
// Exits 77, which CTest counts as skipped, only when no server can be started
// on this machine; anything that goes wrong once one runs is a failure.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child.h"
#include "fake_server.h"
#include "speech/protocol/limits.h"
#include "speech/protocol/link.h"
#include "platform/tone.h"

namespace playmodl_test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
namespace link = speech::protocol;
using Clock = std::chrono::steady_clock;

PulseServer* server = nullptr;

constexpr int Rate = PulseServer::Rate;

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

struct Burst {
  std::size_t Begin = 0;
  std::size_t End = 0;  // one past the last audible sample
};

// Audible stretches with no silence longer than the gap inside them.
std::vector<Burst> Bursts(const std::vector<std::int16_t>& recording, int level, std::chrono::milliseconds gap) {
  std::vector<Burst> out;
  const auto gapSamples = static_cast<std::size_t>(Rate * gap.count() / 1000);
  for (std::size_t i = 0; i < recording.size(); ++i) {
    if (std::abs(int{recording[i]}) <= level) continue;
    if (out.empty() || i - out.back().End > gapSamples) out.push_back({i, i + 1});
    out.back().End = i + 1;
  }
  return out;
}

// The sink's monitor, recorded while this lives.
class Recorder {
 public:
  explicit Recorder(const fs::path& dir) : raw_(dir / "monitor.raw"), log_(dir / "parec.log") {
    process_ = Background({"parec", "--device=" + server->Monitor(), "--format=s16le",
                           "--rate=" + std::to_string(Rate), "--channels=1", "--raw", "--latency-msec=10"},
                          server->ClientEnv, raw_, log_);
    std::this_thread::sleep_for(500ms);
  }
  bool Running() { return process_.Running(); }
  std::string Log() const { return ReadAll(log_); }
  std::vector<std::int16_t> Stop() {
    std::this_thread::sleep_for(500ms);
    process_.Stop();
    return ReadRaw(raw_);
  }

 private:
  fs::path raw_, log_;
  Background process_;
};

Outcome Speak(const std::string& base, const EnvChanges& env) {
  return RunProgram({PlaymodlPath(), "/V100", "/R25", "/S", base}, env);
}

struct Way {
  bool Server;
  const char* Name;
  // PLAYMODL_SAY, if set: through the server, after it has made the bases in
  // the letters form, which must not be played in its place.
  std::optional<std::string> Form = std::nullopt;
  friend void PrintTo(const Way& w, std::ostream* out) { *out << w.Name; }
};

class TheFourBases : public ::testing::TestWithParam<Way> {};

TEST_P(TheFourBases, EachReachesTheSinkOnceTrimmedAndInOrder) {
  ASSERT_NE(server, nullptr);
  TempDir dir;
  SpeechRuntime runtime;
  if (!GetParam().Server) {
    // A folder anyone may enter is never used for the server's socket.
    fs::create_directories(runtime.Folder());
    fs::permissions(runtime.Folder(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::replace);
  }
  const EnvChanges env = With(runtime.Env(server->ClientEnv), "PLAYMODL_SAY", GetParam().Form);
  const std::vector<std::string> bases = {"A", "C", "G", "T"};
  if (GetParam().Form) {
    const Outcome out = RunProgram({PlaymodlPath(), "--prepare"}, With(env, "PLAYMODL_SAY", "letters"));
    ASSERT_EQ(out.ExitCode, 0) << out.Stderr;
  }

  // What each base should sound like, from PLAYMODL itself.
  std::vector<std::vector<std::int16_t>> expected;
  for (const std::string& base : bases) {
    const fs::path wav = dir.Path() / (base + ".wav");
    const Outcome out = Speak(base, {{"PLAYMODL_WAV", wav.string()}, {"PLAYMODL_SAY", GetParam().Form}});
    ASSERT_EQ(out.ExitCode, 0) << out.Stderr;
    const std::optional<Wav> w = ReadWav(wav);
    ASSERT_TRUE(w && w->SampleRate == Rate && !w->Samples.empty());
    // Trimmed: at most 1 ms of near-silence at either end.
    auto loud = [](std::int16_t v) { return std::abs(int{v}) > 64; };
    const auto lead = std::find_if(w->Samples.begin(), w->Samples.end(), loud) - w->Samples.begin();
    const auto tail = std::find_if(w->Samples.rbegin(), w->Samples.rend(), loud) - w->Samples.rbegin();
    EXPECT_LE(lead, Rate / 1000) << base;
    EXPECT_LE(tail, Rate / 1000) << base;
    expected.push_back(w->Samples);
  }

  Recorder recorder(dir.Path());
  ASSERT_TRUE(recorder.Running()) << "parec cannot be started (pulseaudio-utils): " << recorder.Log();
  for (const std::string& base : bases) {
    const Outcome out = Speak(base, env);
    EXPECT_EQ(out.ExitCode, 0) << base << ": " << out.Stderr;
    EXPECT_EQ(out.Stderr, "") << base;
  }
  const std::vector<std::int16_t> recording = recorder.Stop();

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

  if (GetParam().Server) {
    const auto status = runtime.ServerStatus();
    ASSERT_TRUE(status) << "no speech server answers";
    EXPECT_EQ(status->Played, 4);
  } else {
    EXPECT_FALSE(runtime.ServerRunning());
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, TheFourBases,
                         ::testing::Values(Way{true, "ThroughTheServer"}, Way{false, "ByItself"},
                                           Way{true, "ThroughTheServerInTheClearForm", "clear"},
                                           Way{true, "ThroughTheServerInTheNatoForm", "nato"}),
                         [](const auto& p) { return std::string(p.param.Name); });

// The loudness of a stretch of samples (root mean square).
double Level(const std::vector<std::int16_t>& samples, std::size_t at, std::size_t count) {
  double energy = 0;
  for (std::size_t i = at; i < at + count && i < samples.size(); ++i)
    energy += static_cast<double>(samples[i]) * samples[i];
  return count > 0 ? std::sqrt(energy / static_cast<double>(count)) : 0;
}

struct Said {
  std::string Word;
  int Volume;
};

struct StoreCase {
  const char* Name;
  std::vector<Said> Requests;
  friend void PrintTo(const StoreCase& c, std::ostream* out) { *out << c.Name; }
};

class TheServersStore : public ::testing::TestWithParam<StoreCase> {};

// The speech server keeps what it has made, for the next request alike:
// after the editor's start-up (--prepare), each request is heard as PLAYMODL
// makes it alone, at its own volume, whatever was asked before it.
TEST_P(TheServersStore, GivesEachRequestItsOwnSound) {
  ASSERT_NE(server, nullptr);
  TempDir dir;
  SpeechRuntime runtime;
  const EnvChanges env = runtime.Env(server->ClientEnv);
  const std::vector<Said>& requests = GetParam().Requests;
  auto words = [](const Said& s) {
    return std::vector<std::string>{PlaymodlPath(), "/V" + std::to_string(s.Volume), "/R25", "/S", s.Word};
  };
  std::vector<std::vector<std::int16_t>> expected;
  for (const Said& s : requests) {
    const fs::path wav = dir.Path() / "alone.wav";
    ASSERT_EQ(RunProgram(words(s), {{"PLAYMODL_WAV", wav.string()}}).ExitCode, 0);
    const std::optional<Wav> w = ReadWav(wav);
    ASSERT_TRUE(w && !w->Samples.empty()) << s.Word;
    expected.push_back(w->Samples);
  }
  const Outcome prepared = RunProgram({PlaymodlPath(), "--prepare"}, env);
  ASSERT_EQ(prepared.ExitCode, 0) << prepared.Stderr;

  Recorder recorder(dir.Path());
  ASSERT_TRUE(recorder.Running()) << recorder.Log();
  for (const Said& s : requests) {
    const Outcome out = RunProgram(words(s), env);
    EXPECT_EQ(out.ExitCode, 0) << s.Word << ": " << out.Stderr;
  }
  const std::vector<std::int16_t> recording = recorder.Stop();

  std::size_t from = 0;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    const std::string what = requests[i].Word + " at /V" + std::to_string(requests[i].Volume);
    const Match m = BestMatch(recording, expected[i], from);
    EXPECT_GT(m.Correlation, 0.95) << what << " is not heard as PLAYMODL makes it alone";
    const double ratio = Level(recording, m.At, expected[i].size()) / Level(expected[i], 0, expected[i].size());
    EXPECT_NEAR(ratio, 1.0, 0.1) << what << " is heard at another loudness";
    from = m.At + expected[i].size();
  }
  const auto status = runtime.ServerStatus();
  ASSERT_TRUE(status) << "no speech server answers";
  EXPECT_EQ(status->Played, static_cast<int>(requests.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Table, TheServersStore,
    ::testing::Values(StoreCase{"ANumberBesideTheDigitsOfAnother", {{"11", 100}, {"21", 100}, {"0", 100}}},
                      StoreCase{"ABaseAtTwoVolumes", {{"A", 100}, {"A", 30}}},
                      StoreCase{"WordsBesideALetterAndANumber",
                                {{"save failed", 100}, {"S", 100}, {"saved", 100}, {"12", 100}, {"save failed", 60}}}),
    [](const auto& p) { return std::string(p.param.Name); });

class ServerLife : public ::testing::Test {
 protected:
  EnvChanges Env(EnvChanges extra = {}) const {
    EnvChanges env = runtime_.Env(server->ClientEnv);
    for (auto& [name, value] : extra) env = With(env, name, value);
    return env;
  }
  Outcome Prepare(const EnvChanges& env) { return RunProgram({PlaymodlPath(), "--prepare"}, env); }
  // A spoken through the speech server, which has then played this many.
  void ExpectServed(int played) {
    const Outcome out = Speak("A", Env());
    EXPECT_EQ(out.ExitCode, 0) << out.Stderr;
    const auto status = runtime_.ServerStatus();
    ASSERT_TRUE(status) << "no speech server answers";
    EXPECT_EQ(status->Played, played);
  }
  int Servers() const {
    return static_cast<int>(ProcessesWith("playmodl-speech", "XDG_RUNTIME_DIR", runtime_.Path().string()).size());
  }
  // The server's processes end soon after its socket has gone (a build with
  // the sanitizers checks for leaks on the way out).
  bool ServersGone(std::chrono::milliseconds limit) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (Servers() != 0) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(10ms);
    }
    return true;
  }

  SpeechRuntime runtime_;
};

TEST_F(ServerLife, PlaymodlsStartingAtOnceGetOneServer) {
  std::vector<Background> clients;
  const fs::path logs = runtime_.Path() / "logs";
  fs::create_directories(logs);
  for (int i = 0; i < 4; ++i) {
    clients.emplace_back(std::vector<std::string>{PlaymodlPath(), "--prepare"}, Env(), fs::path(),
                         logs / std::to_string(i));
  }
  for (auto& c : clients) {
    const auto deadline = Clock::now() + 10s;
    while (c.Running() && Clock::now() < deadline) std::this_thread::sleep_for(5ms);
    EXPECT_FALSE(c.Running());
  }
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ReadAll(logs / std::to_string(i)), "") << i;
  EXPECT_EQ(Servers(), 1);
  EXPECT_TRUE(runtime_.ServerRunning());
}

TEST_F(ServerLife, EndsWhenIdle) {
  const Outcome out = Prepare(Env({{"PLAYMODL_IDLE_SECONDS", "1"}}));
  ASSERT_EQ(out.ExitCode, 0) << out.Stderr;
  EXPECT_TRUE(runtime_.ServerRunning());
  EXPECT_TRUE(runtime_.WaitServerGone(10s)) << "still there after 10 s with an idle limit of 1 s";
  EXPECT_FALSE(fs::exists(runtime_.Socket()));
  EXPECT_TRUE(ServersGone(5s));
}

// An idle limit beyond the clock's reach, in seconds or in digits, is the
// longest there is: never an end at once.
TEST_F(ServerLife, AnEndlessIdleLimitIsTheLongest) {
  for (const char* seconds : {"9300000000", "99999999999999999999999"}) {
    const Outcome out = Prepare(Env({{"PLAYMODL_IDLE_SECONDS", seconds}}));
    ASSERT_EQ(out.ExitCode, 0) << out.Stderr;
    std::this_thread::sleep_for(1500ms);
    EXPECT_TRUE(runtime_.ServerRunning()) << seconds << " s ended it";
    ExpectServed(1);
    runtime_.StopServer();
  }
}

TEST_F(ServerLife, StaysWhileAClientIsConnected) {
  const Outcome out = Prepare(Env({{"PLAYMODL_IDLE_SECONDS", "1"}}));
  ASSERT_EQ(out.ExitCode, 0) << out.Stderr;
  const int held = link::Connect(runtime_.Socket().string());
  ASSERT_GE(held, 0);
  std::this_thread::sleep_for(2500ms);
  EXPECT_TRUE(runtime_.ServerRunning());
  close(held);
  EXPECT_TRUE(runtime_.WaitServerGone(10s));
}

// One that connects and never greets is not a client: it is let go after
// a few seconds, and the idle limit counts again.
TEST_F(ServerLife, ASilentConnectionDoesNotHoldIt) {
  const Outcome out = Prepare(Env({{"PLAYMODL_IDLE_SECONDS", "1"}}));
  ASSERT_EQ(out.ExitCode, 0) << out.Stderr;
  const int silent = link::Connect(runtime_.Socket().string());
  ASSERT_GE(silent, 0);
  EXPECT_TRUE(runtime_.WaitServerGone(10s)) << "held by a connection that never greeted";
  char byte = 0;
  EXPECT_EQ(recv(silent, &byte, 1, MSG_DONTWAIT), 0) << "the connection was not closed";
  close(silent);
}

TEST_F(ServerLife, EndsOnSigterm) {
  ASSERT_EQ(Prepare(Env()).ExitCode, 0);
  const std::optional<pid_t> pid = runtime_.ServerPid();
  ASSERT_TRUE(pid);
  ASSERT_EQ(kill(*pid, SIGTERM), 0);
  EXPECT_TRUE(runtime_.WaitServerGone(5s));
  EXPECT_FALSE(fs::exists(runtime_.Socket()));
  EXPECT_TRUE(ServersGone(5s));
}

TEST_F(ServerLife, AStaleSocketIsReplaced) {
  // The socket of a server that died: bound, then nobody listening.
  fs::create_directories(runtime_.Folder());
  fs::permissions(runtime_.Folder(), fs::perms::owner_all, fs::perm_options::replace);
  const std::string path = runtime_.Socket().string();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::copy(path.begin(), path.end(), address.sun_path);
  const int dead = socket(AF_UNIX, SOCK_SEQPACKET, 0);
  ASSERT_EQ(bind(dead, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
  close(dead);
  ASSERT_TRUE(fs::exists(runtime_.Socket()));

  const Outcome out = Speak("A", Env());
  EXPECT_EQ(out.ExitCode, 0) << out.Stderr;
  const auto status = runtime_.ServerStatus();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->Played, 1);
}

TEST_F(ServerLife, AServerOfAnotherBuildIsReplaced) {
  std::optional<FakeServer> other;
  other.emplace(runtime_, FakeServer::Greeting::OtherBuild);
  ASSERT_TRUE(other->Listening());
  const Outcome out = Speak("A", Env());
  EXPECT_EQ(out.ExitCode, 0) << out.Stderr;
  EXPECT_TRUE(other->Requests().empty());
  other.reset();
  const auto status = runtime_.ServerStatus();
  ASSERT_TRUE(status) << "no server of this build took the socket";
  EXPECT_EQ(status->Played, 1);
}

// An upgrade: a server of the build installed before runs, and the new
// PLAYMODL speaks. The old server steps aside, and one of the new build
// takes the socket and plays.
TEST_F(ServerLife, AServerOfTheBuildBeforeStepsAsideForTheNewOne) {
  TempDir before;
  for (const char* program : {"PLAYMODL", "playmodl-speech"}) {
    fs::copy_file(fs::path(PlaymodlPath()).parent_path() / program, before.Path() / program);
  }
  ASSERT_EQ(RunProgram({(before.Path() / "PLAYMODL").string(), "--prepare"}, Env()).ExitCode, 0);
  const std::optional<pid_t> old = runtime_.ServerPid();
  ASSERT_TRUE(old);

  const Outcome out = Speak("A", Env());
  EXPECT_EQ(out.ExitCode, 0) << out.Stderr;
  const std::optional<pid_t> now = runtime_.ServerPid();
  ASSERT_TRUE(now) << "no server took the socket";
  EXPECT_NE(*now, *old) << "the old build's server is still the one answering";
  const auto status = runtime_.ServerStatus();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->Played, 1) << "PLAYMODL spoke by itself";
  const auto deadline = Clock::now() + 5s;
  while (Servers() > 1 && Clock::now() < deadline) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(Servers(), 1) << "the old build's server is still running";
}

// PLAYMODL ends when its sound has been played, by the stream's own timing:
// a sink held for a while mid-sound makes it end that much later.
TEST_F(ServerLife, ASinkHeldMidSoundIsWaitedFor) {
  if (server->System == SoundSystem::PipeWire)
    GTEST_SKIP() << "pipewire-pulse does not hold a null sink's streams while it is suspended";
  TempDir dir;
  const fs::path wav = dir.Path() / "number.wav";
  const std::vector<std::string> words = {PlaymodlPath(), "/V100", "/R25", "/S", "12345"};
  ASSERT_EQ(RunProgram(words, {{"PLAYMODL_WAV", wav.string()}}).ExitCode, 0);
  const std::optional<Wav> w = ReadWav(wav);
  ASSERT_TRUE(w);
  const auto length = std::chrono::milliseconds(w->Samples.size() * 1000 / Rate);
  ASSERT_GT(length, 1s) << "too short a sound to hold the sink in";
  ASSERT_EQ(RunProgram(words, Env()).ExitCode, 0);  // made now, and kept: the next one plays at once

  constexpr auto Held = 600ms;
  auto suspend = [](const char* on) {
    return RunProgram({"pactl", "suspend-sink", PulseServer::Sink, on}, server->ClientEnv).ExitCode;
  };
  int suspended = -1, resumed = -1;
  std::thread holder([&] {
    std::this_thread::sleep_for(200ms);
    suspended = suspend("1");
    std::this_thread::sleep_for(Held);
    resumed = suspend("0");
  });
  const auto start = Clock::now();
  const Outcome out = RunProgram(words, Env());
  const auto took = Clock::now() - start;
  holder.join();
  ASSERT_EQ(suspended, 0) << "pactl cannot suspend the sink";
  ASSERT_EQ(resumed, 0);
  EXPECT_EQ(out.ExitCode, 0) << out.Stderr;
  EXPECT_GE(took, length + Held / 2) << "ended before the sound could have been played";
}

// A PLAYMODL ended while its sound plays (the editor ends it when a key is
// typed) takes its sound with it: the server stops it at once, and goes on
// serving.
TEST_F(ServerLife, APlaymodlEndedWhileItsSoundPlaysStopsIt) {
  const EnvChanges env = Env();
  ASSERT_EQ(Prepare(env).ExitCode, 0);
  const std::vector<std::string> words = {PlaymodlPath(), "/V100", "/R1", "/S", "save failed: no such file or directory"};
  TempDir dir;
  const fs::path wav = dir.Path() / "whole.wav";
  ASSERT_EQ(RunProgram(words, {{"PLAYMODL_WAV", wav.string()}}).ExitCode, 0);
  const std::optional<Wav> whole = ReadWav(wav);
  ASSERT_TRUE(whole);
  ASSERT_GT(whole->Samples.size(), static_cast<std::size_t>(2 * Rate));  // seconds long

  Recorder recorder(dir.Path());
  ASSERT_TRUE(recorder.Running()) << recorder.Log();
  Background speaking(words, env);
  std::this_thread::sleep_for(400ms);
  speaking.Signal(SIGTERM);
  const std::vector<std::int16_t> recording = recorder.Stop();
  const std::vector<Burst> heard = Bursts(recording, 300, 1000ms);
  ASSERT_EQ(heard.size(), 1u);
  const double ms = 1000.0 * static_cast<double>(heard[0].End - heard[0].Begin) / Rate;
  EXPECT_LT(ms, 450) << "the sound went on after its PLAYMODL had ended";
  EXPECT_GT(ms, 200);
  ExpectServed(2);
}

// After a base, the speech server and the sound server sleep: no stream
// left running, nothing polled; then the speech server ends when idle.
TEST_F(ServerLife, IsQuietAfterABaseAndEndsWhenIdle) {
  const Outcome out = Speak("A", Env({{"PLAYMODL_IDLE_SECONDS", "4"}}));
  ASSERT_EQ(out.ExitCode, 0) << out.Stderr;
  const auto pids = ProcessesWith("playmodl-speech", "XDG_RUNTIME_DIR", runtime_.Path().string());
  ASSERT_EQ(pids.size(), 1u);
  std::vector<std::pair<std::string, pid_t>> watched = {{"the speech server", pids[0]}};
  for (const Background& p : server->Processes) {
    watched.emplace_back("sound server process " + std::to_string(p.Pid()), p.Pid());
  }
  // The sound's last answers; an idle sink suspended (PulseAudio after 1 s,
  // PipeWire's graph at once).
  std::this_thread::sleep_for(1500ms);
  std::vector<long> before;
  for (const auto& [name, pid] : watched) before.push_back(Wakeups(pid));
  std::this_thread::sleep_for(1s);
  for (std::size_t i = 0; i < watched.size(); ++i) {
    const long woken = Wakeups(watched[i].second) - before[i];
    std::printf("%s: %ld wakeups in 1 s\n", watched[i].first.c_str(), woken);
    EXPECT_LT(woken, 30) << watched[i].first << " does not rest";
  }
  EXPECT_TRUE(runtime_.WaitServerGone(10s)) << "still there after 10 s with an idle limit of 4 s";
  EXPECT_TRUE(ServersGone(5s));
}

// The sink's latency as the sound server has set it ("configured", in µs),
// or -1.
long ConfiguredSinkLatency() {
  const Outcome out = RunProgram({"pactl", "list", "sinks"}, server->ClientEnv);
  const auto at = out.Stdout.find("configured ");
  return at == std::string::npos ? -1 : std::atol(out.Stdout.c_str() + at + 11);
}

// At rest, the speech server holds the sink to no short latency while
// another program plays (a silent stream asking for a long one): a sink
// held to a millisecond would wake the sound server that often. Just
// started, and right after a base, its streams keep the short one for the
// next; a while later they rest.
TEST_F(ServerLife, AtRestItHoldsTheSinkToNoShortLatency) {
  if (server->System == SoundSystem::PipeWire)
    GTEST_SKIP() << "PipeWire's graph follows the streams that play, never a corked one";
  Background other({"pacat", "--playback", "--latency-msec=1000", "/dev/zero"}, server->ClientEnv);
  ASSERT_EQ(Prepare(Env()).ExitCode, 0);
  ASSERT_TRUE(other.Running());
  constexpr long Short = 10000;
  const long started = ConfiguredSinkLatency();
  EXPECT_GT(started, 0);
  EXPECT_LT(started, Short) << "not ready for the first base";
  std::this_thread::sleep_for(link::QuickLatencyFor + 1s);
  EXPECT_GE(ConfiguredSinkLatency(), Short) << "held short by a server that has never played";
  const Outcome out = Speak("A", Env());
  ASSERT_EQ(out.ExitCode, 0) << out.Stderr;
  const long after = ConfiguredSinkLatency();
  EXPECT_GT(after, 0);
  EXPECT_LT(after, Short) << "not ready for the next base";
  std::this_thread::sleep_for(link::QuickLatencyFor + 1s);
  EXPECT_GE(ConfiguredSinkLatency(), Short) << "held short long after a base";
}

// The sound server stopped (SIGSTOP) and continued again, with the speech
// server already running, with none yet, and with PLAYMODL speaking by
// itself: each base ends at once with one line, none is heard late, and
// speech is back soon after.
struct Freezing {
  enum { Warm, Cold, Alone } Speaker;
  const char* Name;
  friend void PrintTo(const Freezing& f, std::ostream* out) { *out << f.Name; }
};

class AHangingSoundServer : public ServerLife, public ::testing::WithParamInterface<Freezing> {};

TEST_P(AHangingSoundServer, CostsLittleAndSpeechComesBack) {
  if (GetParam().Speaker == Freezing::Warm) {
    ASSERT_EQ(Prepare(Env()).ExitCode, 0);
  } else if (GetParam().Speaker == Freezing::Alone) {
    // A folder anyone may enter is never used for the server's socket.
    fs::create_directories(runtime_.Folder());
    fs::permissions(runtime_.Folder(), fs::perms::owner_all | fs::perms::others_exec, fs::perm_options::replace);
  }
  TempDir dir;
  Recorder recorder(dir.Path());
  ASSERT_TRUE(recorder.Running()) << recorder.Log();
  struct Frozen {
    Frozen() { server->Freeze(); }
    ~Frozen() { server->Thaw(); }
  };
  {
    Frozen frozen;
    const auto start = Clock::now();
    for (const std::string base : {"A", "C", "G", "T"}) {
      const Outcome out = Speak(base, Env());
      EXPECT_EQ(out.ExitCode, 1) << base << ": " << out.Stderr;
      EXPECT_EQ(std::count(out.Stderr.begin(), out.Stderr.end(), '\n'), 1) << out.Stderr;
      EXPECT_NE(out.Stderr.find("sound device"), std::string::npos) << out.Stderr;
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::printf("four bases with the sound server stopped: %.0f ms\n", ms);
    EXPECT_LT(ms, 3000);
    if (GetParam().Speaker != Freezing::Alone) {
      EXPECT_TRUE(runtime_.ServerRunning()) << "a sound server that hangs is no reason to end";
    }
  }
  const auto thawed = Clock::now();
  Outcome out;
  while ((out = Speak("A", Env())).ExitCode != 0 && Clock::now() - thawed < 5s) std::this_thread::sleep_for(50ms);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - thawed).count();
  std::printf("speech back %.0f ms after the sound server went on\n", ms);
  EXPECT_EQ(out.ExitCode, 0) << out.Stderr;
  EXPECT_LT(ms, 2000);
  EXPECT_EQ(Bursts(recorder.Stop(), 1000, 50ms).size(), 1u) << "a base asked for while it hung was heard later";
}

INSTANTIATE_TEST_SUITE_P(Servers, AHangingSoundServer,
                         ::testing::Values(Freezing{Freezing::Warm, "WithTheSpeechServerRunning"},
                                           Freezing{Freezing::Cold, "BeforeAnySpeechServer"},
                                           Freezing{Freezing::Alone, "SpeakingAlone"}),
                         [](const auto& p) { return std::string(p.param.Name); });

// The speech server's espeak-ng helper lost, killed in the middle of a
// sound, or unable to fork: each sound asked for is still heard, none is
// kept as nothing, and the server goes on answering.
class TheHelper : public ServerLife {
 protected:
  // The helper itself, not a fork of it making a sound.
  std::optional<pid_t> Helper() const {
    const auto speechServer = runtime_.ServerPid();
    if (!speechServer) return std::nullopt;
    for (pid_t p : ProcessesWith("playmodl-espeak", "XDG_RUNTIME_DIR", runtime_.Path().string())) {
      const std::string stat = ReadAll("/proc/" + std::to_string(p) + "/stat");
      std::istringstream fields(stat.substr(stat.rfind(')') + 2));
      char state = 0;
      pid_t parent = 0;
      fields >> state >> parent;
      if (parent == *speechServer) return p;
    }
    return std::nullopt;
  }
  static std::vector<Burst> Heard(Recorder& recorder) { return Bursts(recorder.Stop(), 1000, 50ms); }
};

TEST_F(TheHelper, LostIsStartedAgain) {
  ASSERT_EQ(Prepare(Env()).ExitCode, 0);
  const std::optional<pid_t> helper = Helper();
  ASSERT_TRUE(helper);
  TempDir dir;
  Recorder recorder(dir.Path());
  ASSERT_EQ(kill(*helper, SIGKILL), 0);
  for (const std::string speed : {"/R77", "/R78"}) {  // sounds not made before
    const Outcome out = RunProgram({PlaymodlPath(), "/V100", speed, "/S", "G"}, Env());
    EXPECT_EQ(out.ExitCode, 0) << out.Stderr;
    std::this_thread::sleep_for(200ms);  // heard apart
  }
  EXPECT_EQ(Heard(recorder).size(), 2u);
  const auto status = runtime_.ServerStatus();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->Played, 2);
  const std::optional<pid_t> again = Helper();
  EXPECT_TRUE(again && *again != *helper);
}

TEST_F(TheHelper, KilledWhileItSpeaksLeavesNothingStuck) {
  ASSERT_EQ(Prepare(Env()).ExitCode, 0);
  const std::optional<pid_t> helper = Helper();
  ASSERT_TRUE(helper);
  // The fork making the next sound is killed as soon as it is there.
  std::atomic<bool> killed{false};
  std::thread watcher([&] {
    const std::string children = "/proc/" + std::to_string(*helper) + "/task/" + std::to_string(*helper) + "/children";
    const auto deadline = Clock::now() + 10s;
    while (!killed && Clock::now() < deadline) {
      std::istringstream found(ReadAll(children));
      pid_t child = 0;
      if (found >> child) killed = kill(child, SIGKILL) == 0;
      std::this_thread::sleep_for(20us);
    }
  });
  std::this_thread::sleep_for(50ms);
  TempDir dir;
  Recorder recorder(dir.Path());
  const Outcome out = RunProgram({PlaymodlPath(), "/V100", "/R255", "/S", "99999"}, Env());
  watcher.join();
  ASSERT_TRUE(killed) << "the fork making the sound was never seen";
  EXPECT_EQ(out.ExitCode, 0) << out.Stderr;
  EXPECT_EQ(Heard(recorder).size(), 1u);
  const auto status = runtime_.ServerStatus();
  ASSERT_TRUE(status) << "the server no longer answers";
  EXPECT_EQ(status->Played, 1) << "the server did not play it";
  EXPECT_EQ(Prepare(Env()).ExitCode, 0);
}

TEST_F(TheHelper, AForkThatFailsIsNeverKeptAsASound) {
  TempDir dir;
  const fs::path flag = dir.Path() / "no-fork";
  const std::string asan = std::getenv("ASAN_OPTIONS") != nullptr ? std::getenv("ASAN_OPTIONS") : "";
  const EnvChanges env = Env({{"LD_PRELOAD", FORK_FAULT_PATH},
                              {"PLAYMODL_FORK_FAILS", flag.string()},
                              {"ASAN_OPTIONS", (asan.empty() ? "" : asan + ":") + "verify_asan_link_order=0"}});
  ASSERT_EQ(RunProgram({PlaymodlPath(), "--prepare"}, env).ExitCode, 0);
  Recorder recorder(dir.Path());
  { std::ofstream(flag) << ""; }
  Outcome out = RunProgram({PlaymodlPath(), "/V100", "/R66", "/S", "C"}, env);
  EXPECT_EQ(out.ExitCode, 0) << out.Stderr;  // spoken by PLAYMODL itself
  EXPECT_EQ(runtime_.ServerStatus().value_or(SpeechRuntime::Status{-1}).Played, 0);
  fs::remove(flag);
  std::this_thread::sleep_for(200ms);  // heard apart
  out = RunProgram({PlaymodlPath(), "/V100", "/R66", "/S", "C"}, env);
  EXPECT_EQ(out.ExitCode, 0) << out.Stderr;
  EXPECT_EQ(runtime_.ServerStatus().value_or(SpeechRuntime::Status{-1}).Played, 1);
  const std::vector<Burst> heard = Heard(recorder);
  ASSERT_EQ(heard.size(), 2u) << "a sound was not heard";
  EXPECT_NEAR(static_cast<double>(heard[0].End - heard[0].Begin), static_cast<double>(heard[1].End - heard[1].Begin),
              Rate / 100.0);
}

// A server stopped for good (here by SIGSTOP, its stamp made old) is
// replaced by the next PLAYMODL, which meanwhile speaks by itself.
TEST_F(ServerLife, AServerThatNoLongerAnswersIsReplaced) {
  ASSERT_EQ(Prepare(Env()).ExitCode, 0);
  const std::optional<pid_t> stuck = runtime_.ServerPid();
  ASSERT_TRUE(stuck);
  ASSERT_EQ(kill(*stuck, SIGSTOP), 0);
  const timespec old[2] = {{time(nullptr) - 60, 0}, {time(nullptr) - 60, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (runtime_.Folder() / "speech.lock").c_str(), old, 0), 0);
  const Outcome alone = Speak("A", Env());
  EXPECT_EQ(alone.ExitCode, 0) << alone.Stderr;
  std::optional<pid_t> now;
  const auto deadline = Clock::now() + 5s;
  while ((!(now = runtime_.ServerPid()) || *now == *stuck) && Clock::now() < deadline) std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(now && *now != *stuck) << "the stopped server was not replaced";
  ExpectServed(1);
}

// More connections held than the server has descriptors for: it waits for
// one to close without spinning, and serves again once they have.
TEST_F(ServerLife, OutOfDescriptorsItRests) {
  ASSERT_EQ(Prepare(Env()).ExitCode, 0);
  const std::optional<pid_t> pid = runtime_.ServerPid();
  ASSERT_TRUE(pid);
  const auto open = static_cast<rlim_t>(std::distance(fs::directory_iterator("/proc/" + std::to_string(*pid) + "/fd"),
                                                      fs::directory_iterator{}));
  rlimit before{};
  ASSERT_EQ(prlimit(*pid, RLIMIT_NOFILE, nullptr, &before), 0);
  rlimit few = before;
  few.rlim_cur = open + 4;
  ASSERT_EQ(prlimit(*pid, RLIMIT_NOFILE, &few, nullptr), 0);
  std::vector<int> held;
  for (int i = 0; i < 20; ++i) held.push_back(link::Connect(runtime_.Socket().string()));
  auto cpu = [&] {
    const std::string stat = ReadAll("/proc/" + std::to_string(*pid) + "/stat");
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string skip;
    for (int i = 0; i < 11; ++i) fields >> skip;  // state ... cmajflt
    long user = 0, system = 0;
    fields >> user >> system;
    return user + system;
  };
  std::this_thread::sleep_for(200ms);
  const long start = cpu();
  std::this_thread::sleep_for(1s);
  const long ticks = cpu() - start;
  std::printf("out of descriptors: %ld of %ld clock ticks in 1 s\n", ticks, sysconf(_SC_CLK_TCK));
  EXPECT_LT(ticks, sysconf(_SC_CLK_TCK) / 10) << "the server spins";
  for (int fd : held) {
    if (fd >= 0) close(fd);
  }
  ASSERT_EQ(prlimit(*pid, RLIMIT_NOFILE, &before, nullptr), 0);
  std::this_thread::sleep_for(300ms);
  ExpectServed(1);
}

// Runs the function as the user nobody in a child process; its exit code.
template <typename Function>
int AsNobody(Function function) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
    _exit(function());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(ServerLife, AnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run a client as another user";
  ASSERT_EQ(Prepare(Env()).ExitCode, 0);
  // Open the way to the socket, as a careless folder would.
  const auto everyone = fs::perms::all;
  fs::permissions(runtime_.Path(), everyone, fs::perm_options::replace);
  fs::permissions(runtime_.Folder(), everyone, fs::perm_options::replace);
  fs::permissions(runtime_.Socket(), everyone, fs::perm_options::replace);
  const std::string socketPath = runtime_.Socket().string();
  const int refused = AsNobody([&socketPath] {
    const int fd = link::Connect(socketPath);
    if (fd < 0) return 2;
    link::Message answer;
    if (!link::Send(fd, link::Hello{})) return 0;
    return link::Receive(fd, answer, link::Clock::now() + 2s) == link::Received::Closed ? 0 : 1;
  });
  EXPECT_EQ(refused, 0) << "1: the server answered another user; 2: it could not be reached";

  // PLAYMODL itself, run by that user, does not use a folder that is not its
  // own; it speaks by itself.
  const std::vector<std::string> vars = ChildEnvironment(Env());
  const std::string program = PlaymodlPath();
  AsNobody([&] {
    std::vector<std::string> env = vars;
    std::vector<char*> envp;
    for (auto& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string a0 = program, a1 = "/V100", a2 = "/R25", a3 = "/S", a4 = "A";
    char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), a4.data(), nullptr};
    const int null = ::open("/dev/null", O_WRONLY);
    dup2(null, 2);
    execve(program.c_str(), argv, envp.data());
    return 127;
  });
  fs::permissions(runtime_.Path(), fs::perms::owner_all, fs::perm_options::replace);
  fs::permissions(runtime_.Folder(), fs::perms::owner_all, fs::perm_options::replace);
  const auto status = runtime_.ServerStatus();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->Refused, 1);
  EXPECT_EQ(status->Played, 0);
}

// The editor's tone, through the speech server: about 25 ms of 500 Hz at
// the sink, and never a wait.
TEST_F(ServerLife, TheToneReachesTheSink) {
  ASSERT_EQ(Prepare(Env()).ExitCode, 0);
  TempDir dir;
  Recorder recorder(dir.Path());
  ASSERT_TRUE(recorder.Running()) << recorder.Log();
  setenv("XDG_RUNTIME_DIR", runtime_.Path().c_str(), 1);
  double longestStartMs = 0;
  {
    platform::Tone tone;
    for (int i = 0; i < 3; ++i) {
      // A server that misses the tone's 1.5 ms (a busy machine) gets the bell
      // instead, as it should; the tone is then asked again, so that three reach the sink.
      bool started = false;
      for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        const auto start = Clock::now();
        started = tone.Start(500);
        longestStartMs =
            std::max(longestStartMs, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      }
      EXPECT_TRUE(started) << "tone " << i;
      std::this_thread::sleep_for(25ms);
      tone.Stop();
      std::this_thread::sleep_for(200ms);
    }
  }
  unsetenv("XDG_RUNTIME_DIR");
  const std::vector<std::int16_t> recording = recorder.Stop();
  EXPECT_LE(longestStartMs, 20) << "the tone kept its caller waiting";
  const std::vector<Burst> bursts = Bursts(recording, 1000, 50ms);
  ASSERT_EQ(bursts.size(), 3u);
  // PipeWire starts and stops a stream on its graph's cycles (64 samples,
  // 2.9 ms, here): the tone may lose two of them at its start, and a few
  // more when the machine is busy (11.6 ms seen under a full build).
  const double shortest = server->System == SoundSystem::PipeWire ? 8 : 18;
  for (const Burst& b : bursts) {
    const double ms = 1000.0 * static_cast<double>(b.End - b.Begin) / Rate;
    int crossings = 0;
    for (std::size_t i = b.Begin + 1; i < b.End; ++i) crossings += (recording[i - 1] < 0) != (recording[i] < 0);
    const double hz = crossings / 2.0 / (ms / 1000.0);
    std::printf("tone: %.1f ms, %.0f Hz\n", ms, hz);
    EXPECT_GT(ms, shortest);
    EXPECT_LT(ms, 40);
    EXPECT_NEAR(hz, 500, 40);
  }
}

TEST(Tone, WithoutAServerItSaysNoAtOnce) {
  SpeechRuntime runtime;
  setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
  platform::Tone tone;
  const auto start = Clock::now();
  EXPECT_FALSE(tone.Start(500));
  tone.Stop();
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  EXPECT_LT(ms, 20);
  unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
}  // namespace playmodl_test

// speech_playback_test [--gtest options] pulseaudio|pipewire
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const std::optional<playmodl_test::SoundSystem> system =
      argc == 2 ? playmodl_test::SoundSystemNamed(argv[1]) : std::nullopt;
  if (!system) {
    std::fprintf(stderr, "usage: %s [gtest options] pulseaudio|pipewire\n", argv[0]);
    return 2;
  }
  playmodl_test::TempDir root;
  playmodl_test::PulseServer server;
  if (const std::string why = playmodl_test::StartSoundServer(*system, root.Path(), server); !why.empty()) {
    std::printf("skipped: no %s server could be started here: %s\n", playmodl_test::NameOf(*system), why.c_str());
    return 77;
  }
  playmodl_test::server = &server;
  const int result = RUN_ALL_TESTS();
  server.Stop();
  return result;
}
