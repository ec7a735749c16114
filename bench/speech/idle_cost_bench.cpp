// What the speech server costs the sound server while it rests and another
// program plays: the sound server's own CPU time (user and system, from
// /proc/<pid>/stat of each of its processes) while "music" plays, without a
// speech server and with one at rest after PLAYMODL --prepare, in turns;
// the sink's latency in each. Then bases spoken through that server while the
// music plays, one after another and each after a rest: spawn to the first
// audible sample at the sink's monitor.
//
// The music is paplay of a generated WAV file (44,100 Hz, two tones, the
// whole run long), as quiet as a recording's fade, below what the monitor
// counts as audible: the sound server mixes it all the same.
//
//   idle_cost_bench [seconds] [pulseaudio|pipewire] [PLAYMODL]
//       each turn that long (10 s by default), three turns of each, through
//       a sound server of the benchmark's own of that kind (PulseAudio
//       unless named), with that PLAYMODL's server (this build's unless named)
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child.h"
#include "monitor.h"
#include "speech/output/wavfile.h"

namespace {

namespace fs = std::filesystem;
namespace pt = playmodl_test;
using bench_speech::Clock;
using bench_speech::Median;
using bench_speech::Recorder;
using bench_speech::Spawn;
using namespace std::chrono_literals;

constexpr int Turns = 3;
constexpr auto Settle = 2s;  // after a change, before a turn is measured
constexpr int Bases = 10;    // spoken over the music
// Long enough for the server's streams to rest, as they do 3 s after their
// start or their last sound.
constexpr auto Rested = 5s;
constexpr int MusicRate = 44100;

// User and system time of the process so far, in ms; -1 once it has gone.
double CpuMs(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto close = stat.rfind(')');  // the name may hold any character
  if (close == std::string::npos) return -1;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i >= 14) ticks += std::stod(field);  // utime, stime
  }
  return ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::string NameOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(in, name);
  return name;
}

// The sink's latency as pactl lists it: "Latency: 702 usec, configured 998 usec".
std::string SinkLatency(const pt::EnvChanges& env) {
  const pt::Outcome out = pt::RunProgram({"pactl", "list", "sinks"}, env);
  std::istringstream lines(out.Stdout);
  for (std::string line; std::getline(lines, line);) {
    const auto at = line.find("Latency:");
    if (at != std::string::npos) return line.substr(at + 9);
  }
  return "?";
}

// The music: two soft tones, as long as asked.
void WriteMusic(const fs::path& file, std::chrono::seconds length) {
  std::vector<std::int16_t> samples(static_cast<std::size_t>(MusicRate * length.count()));
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double t = static_cast<double>(i) / MusicRate;
    samples[i] = static_cast<std::int16_t>(120 * std::sin(2 * M_PI * 220 * t) + 80 * std::sin(2 * M_PI * 331 * t));
  }
  const std::vector<std::uint8_t> bytes = speech::output::WavFile(samples, MusicRate);
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  const auto seconds = std::chrono::seconds(argc > 1 ? std::max(1, std::atoi(argv[1])) : 10);
  const auto system = argc > 2 ? pt::SoundSystemNamed(argv[2]) : pt::SoundSystem::PulseAudio;
  const std::string playmodl = argc > 3 ? argv[3] : pt::PlaymodlPath();
  if (!system) {
    std::fprintf(stderr, "usage: idle_cost_bench [seconds] [pulseaudio|pipewire] [PLAYMODL]\n");
    return 2;
  }
  pt::TempDir dir;
  pt::PulseServer own;
  if (std::string why = pt::StartSoundServer(*system, dir.Path(), own); !why.empty()) {
    std::fprintf(stderr, "no sound server: %s\n", why.c_str());
    return 1;
  }
  const pt::EnvChanges env = own.ClientEnv;
  pt::SpeechRuntime runtime;
  const pt::EnvChanges withServer = runtime.Env(env);

  const fs::path music = dir.Path() / "music.wav";
  WriteMusic(music, Turns * (2 * seconds + Settle + Rested) + 90s);
  pt::Background player({"paplay", music.string()}, env);
  std::this_thread::sleep_for(Settle);
  if (!player.Running()) {
    std::fprintf(stderr, "paplay did not play\n");
    return 1;
  }

  std::vector<pid_t> pids;
  for (const pt::Background& p : own.Processes) pids.push_back(p.Pid());
  // The sound server's CPU, ms a second, over one turn.
  auto turn = [&] {
    std::vector<double> before;
    for (pid_t p : pids) before.push_back(CpuMs(p));
    std::this_thread::sleep_for(seconds);
    std::vector<double> used;
    for (std::size_t i = 0; i < pids.size(); ++i) {
      used.push_back((CpuMs(pids[i]) - before[i]) / static_cast<double>(seconds.count()));
    }
    return used;
  };

  std::printf("through %s, PLAYMODL %s; music playing (paplay); %lld s a turn\n", pt::NameOf(*system),
              playmodl.c_str(), static_cast<long long>(seconds.count()));
  std::printf("\n| turn | speech server | sink latency |");
  for (pid_t p : pids) std::printf(" %s, ms CPU a second |", NameOf(p).c_str());
  std::printf("\n|---|---|---|");
  for (std::size_t i = 0; i < pids.size(); ++i) std::printf("---|");
  std::printf("\n");
  std::vector<std::vector<double>> without(pids.size()), with(pids.size());
  for (int t = 1; t <= Turns; ++t) {
    for (bool server : {false, true}) {
      if (server) {
        if (Spawn({playmodl, "--prepare"}, withServer).ExitCode != 0 || !runtime.ServerRunning()) {
          std::fprintf(stderr, "PLAYMODL --prepare started no server\n");
          return 1;
        }
      } else {
        runtime.StopServer();
      }
      std::this_thread::sleep_for(server ? Rested : Settle);
      const std::string latency = SinkLatency(env);
      const std::vector<double> used = turn();
      std::printf("| %d | %s | %s |", t, server ? "at rest" : "none", latency.c_str());
      for (std::size_t i = 0; i < used.size(); ++i) {
        std::printf(" %.1f |", used[i]);
        (server ? with : without)[i].push_back(used[i]);
      }
      std::printf("\n");
      std::fflush(stdout);
    }
  }
  std::printf("\nmedians, ms CPU a second, without / with the speech server at rest:");
  for (std::size_t i = 0; i < pids.size(); ++i) {
    std::printf(" %s %.1f / %.1f;", NameOf(pids[i]).c_str(), Median(without[i]), Median(with[i]));
  }
  std::printf("\n");

  // Bases through the server over the music: one after another, and each
  // after the server has rested (its streams back at the long latency).
  Recorder recorder(env);
  std::this_thread::sleep_for(500ms);
  auto speak = [&](std::chrono::milliseconds gap) {
    std::vector<double> first;
    for (int i = 0; i < Bases; ++i) {
      std::this_thread::sleep_for(gap);
      const bench_speech::Run s = Spawn({playmodl, "/V100", "/R25", "/S", "A"}, withServer);
      std::this_thread::sleep_for(700ms);  // the monitor catches up
      const auto bursts = recorder.Bursts(s.Start - 5ms);
      if (s.ExitCode != 0 || bursts.size() != 1) {
        std::fprintf(stderr, "base %d: exit %d, %zu sounds heard\n", i, s.ExitCode, bursts.size());
        continue;
      }
      first.push_back(std::chrono::duration<double, std::milli>(bursts[0].first - s.Start).count());
    }
    std::sort(first.begin(), first.end());
    std::printf("%.1f ms (median of %zu; %.1f to %.1f)", Median(first), first.size(),
                first.empty() ? 0 : first.front(), first.empty() ? 0 : first.back());
  };
  std::printf("A over the music through the server, spawn to the first audible sample: one after another ");
  speak(0ms);
  std::printf("; each after %lld s at rest ", static_cast<long long>(Rested.count()));
  speak(Rested);
  std::printf("\n");
  runtime.StopServer();
  return 0;
}
