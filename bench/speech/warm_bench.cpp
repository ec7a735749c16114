// The time from spawning PLAYMODL to its first audible sample, and from its
// last audible sample to PLAYMODL's end, taken at the sink's monitor of a
// sound server of the benchmark's own; for A, C, G and T at the default
// speed and at speeds 1 and 255 (volume 100), three ways side by side:
//   server    PLAYMODL through the warm speech server
//   alone     PLAYMODL speaking by itself (no server can be used)
//   paplay    paplay of the same sound, written before by PLAYMODL_WAV
// and the first base after `PLAYMODL --prepare` against a server that has
// only just been started.
//
//   warm_bench [runs] [pulseaudio|pipewire]
//       runs of each (5 by default), through a sound server of the
//       benchmark's own of that kind (PulseAudio unless named)
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "child.h"
#include "monitor.h"

namespace {

namespace fs = std::filesystem;
namespace pt = playmodl_test;
using bench_speech::Clock;
using bench_speech::Recorder;
using bench_speech::Run;
using bench_speech::Spawn;
using namespace std::chrono_literals;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Figures {
  std::vector<double> First;  // spawn to the first audible sample
  std::vector<double> After;  // the last audible sample to the end
};

struct Stats {
  double Median = 0, Worst = 0;
};
Stats Of(std::vector<double> v) {
  if (v.empty()) return {};
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v.back()};
}

// One run, and what the monitor heard of it.
bool Measure(Recorder& recorder, const std::vector<std::string>& argv, const pt::EnvChanges& env, Figures& f) {
  const Run r = Spawn(argv, env);
  std::this_thread::sleep_for(400ms);  // the monitor catches up; silence between runs
  const auto bursts = recorder.Bursts(r.Start - 5ms);
  if (r.ExitCode != 0 || bursts.size() != 1) {
    std::fprintf(stderr, "%s %s: exit %d, %zu sounds heard\n", argv[0].c_str(), argv.back().c_str(), r.ExitCode,
                 bursts.size());
    return false;
  }
  const auto last = bursts[0].first + std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::duration<double, std::milli>(bursts[0].second));
  f.First.push_back(Ms(bursts[0].first - r.Start));
  f.After.push_back(Ms(r.End - last));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const auto system = argc > 2 ? pt::SoundSystemNamed(argv[2]) : pt::SoundSystem::PulseAudio;
  if (!system) {
    std::fprintf(stderr, "usage: warm_bench [runs] [pulseaudio|pipewire]\n");
    return 2;
  }
  const std::string sinkName = pt::PulseServer::Sink;
  pt::TempDir dir;
  pt::PulseServer own;
  if (std::string why = pt::StartSoundServer(*system, dir.Path(), own); !why.empty()) {
    std::fprintf(stderr, "no sound server: %s\n", why.c_str());
    return 1;
  }
  const pt::EnvChanges env = own.ClientEnv;
  std::printf("through %s\n", pt::NameOf(*system));
  pt::SpeechRuntime runtime;
  pt::SpeechRuntime unusable;  // a folder anyone may enter: PLAYMODL speaks by itself
  fs::create_directories(unusable.Folder());
  fs::permissions(unusable.Folder(), fs::perms::owner_all | fs::perms::others_exec, fs::perm_options::replace);
  const pt::EnvChanges withServer = runtime.Env(env);
  const pt::EnvChanges alone = unusable.Env(env);
  const std::string playmodl = pt::PlaymodlPath();

  Recorder recorder(env, sinkName);
  std::this_thread::sleep_for(500ms);

  // The first base after the editor's start: --prepare, then at once a base.
  Figures first;
  for (int i = 0; i < runs; ++i) {
    runtime.StopServer();
    Spawn({playmodl, "--prepare"}, withServer);
    Measure(recorder, {playmodl, "/V100", "/R25", "/S", "A"}, withServer, first);
  }

  const std::vector<int> speeds = {25, 1, 255};
  const std::vector<std::string> ways = {"server", "alone", "paplay"};
  std::map<std::tuple<int, char, std::string>, Figures> table;
  for (int speed : speeds) {
    for (char base : std::string("ACGT")) {
      const std::string b(1, base);
      const std::string rate = "/R" + std::to_string(speed);
      const fs::path wav = dir.Path() / (b + std::to_string(speed) + ".wav");
      Spawn({playmodl, "/V100", rate, "/S", b}, pt::With(env, "PLAYMODL_WAV", wav.string()));
      for (int i = 0; i < runs; ++i) {
        Measure(recorder, {playmodl, "/V100", rate, "/S", b}, withServer, table[{speed, base, "server"}]);
        Measure(recorder, {playmodl, "/V100", rate, "/S", b}, alone, table[{speed, base, "alone"}]);
        Measure(recorder, {"paplay", "--latency-msec=10", wav.string()}, env, table[{speed, base, "paplay"}]);
      }
    }
  }

  std::printf("ms, median (worst) of %d runs; first: spawn to the first audible sample at the sink's monitor;\n"
              "after: the last audible sample to the end of the program\n\n",
              runs);
  std::printf("| speed | base | server: first | server: after | alone: first | alone: after | paplay: first | paplay: after |\n");
  std::printf("|---|---|---|---|---|---|---|---|\n");
  for (int speed : speeds) {
    for (char base : std::string("ACGT")) {
      std::printf("| %d | %c |", speed, base);
      for (const std::string& way : ways) {
        const Figures& f = table[{speed, base, way}];
        const Stats a = Of(f.First), b = Of(f.After);
        std::printf(" %.1f (%.1f) | %.1f (%.1f) |", a.Median, a.Worst, b.Median, b.Worst);
      }
      std::printf("\n");
    }
  }
  const Stats a = Of(first.First), b = Of(first.After);
  std::printf("\nThe first base (A) right after PLAYMODL --prepare started a server: first %.1f (%.1f), after %.1f (%.1f)\n",
              a.Median, a.Worst, b.Median, b.Worst);
  runtime.StopServer();
  return 0;
}
