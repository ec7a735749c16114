// The editor speaking typed bases through the real PLAYMODL into a sound
// server of its own (a null sink, recorded from its monitor), on a pty: per
// key at the default options, how long until PLAYMODL runs, until it hands
// its first samples to the sound device, until they are heard at the sink,
// and how long the editor is blocked, against the length of the sound.
//   editor_speech_bench [rounds] [pulseaudio|pipewire]
//       rounds of A, C, G, T (5 by default), through a sound server of that
//       kind (PulseAudio unless named)
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "child.h"
#include "monitor.h"
#include "ptyprogram.h"

namespace {

using bench::Clock;
namespace pt = playmodl_test;
using bench_speech::Median;
using bench_speech::Recorder;

// The notes the timing library wrote: start, write, drained, per run of PLAYMODL.
std::vector<std::map<std::string, Clock::time_point>> ReadNotes(const std::string& file) {
  std::vector<std::map<std::string, Clock::time_point>> runs;
  std::ifstream in(file);
  std::string what;
  long long ns = 0;
  while (in >> what >> ns) {
    if (what == "start") runs.emplace_back();
    if (!runs.empty()) runs.back()[what] = Clock::time_point(std::chrono::nanoseconds(ns));
  }
  return runs;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
  const auto system = argc > 2 ? pt::SoundSystemNamed(argv[2]) : pt::SoundSystem::PulseAudio;
  if (!system) {
    std::fprintf(stderr, "usage: editor_speech_bench [rounds] [pulseaudio|pipewire]\n");
    return 2;
  }
  pt::TempDir dir;
  pt::PulseServer server;
  std::printf("through %s\n", pt::NameOf(*system));
  if (std::string why = pt::StartSoundServer(*system, dir.Path(), server); !why.empty()) {
    std::fprintf(stderr, "no sound server: %s\n", why.c_str());
    return 1;
  }
  Recorder recorder(server.ClientEnv);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const std::string notes = (dir.Path() / "notes").string();
  const std::string buildDir = EDITOR_BUILD_DIR;
  bench::PtyProgram editor({buildDir + "/nucleopad"}, [&] {
    for (const auto& [name, value] : server.ClientEnv)
      value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
    ::setenv("PATH", (buildDir + ":/usr/bin:/bin").c_str(), 1);
    ::setenv("LD_PRELOAD", TIMING_SHIM_PATH, 1);
    ::setenv("PLAYMODL_TIMING", notes.c_str(), 1);
    // The editor's emergency save on the hangup at the end lands here, not
    // in the folder the benchmark was started from.
    if (::chdir(dir.Path().c_str()) != 0) std::_Exit(127);
  });
  editor.Settle();
  editor.Send("\r\r\r\r");
  editor.Settle();
  std::vector<Clock::time_point> keys;
  std::vector<Clock::time_point> done;
  for (int r = 0; r < rounds; ++r)
    for (char base : std::string("ACGT")) {
      keys.push_back(Clock::now());
      editor.Send(std::string(1, base));
      editor.Settle(std::chrono::milliseconds(700));  // quiet for longer than a letter is spoken
      done.push_back(editor.LastByte());
    }
  editor.Send("\x1b");
  editor.Settle();
  editor.Send("\r");
  editor.Wait();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  auto runs = ReadNotes(notes);
  // The PLAYMODL --prepare the editor runs as it starts is no key's.
  std::erase_if(runs, [&](auto& run) { return run["start"] < keys[0]; });
  auto bursts = recorder.Bursts();
  if (runs.size() != keys.size() || bursts.size() != keys.size()) {
    std::fprintf(stderr, "expected %zu runs and sounds, got %zu and %zu\n", keys.size(), runs.size(), bursts.size());
    for (auto& b : bursts) std::fprintf(stderr, "burst at %.1f ms, %.1f ms long\n", bench::Millis(b.first - keys[0]), b.second);
    return 1;
  }
  std::map<char, std::vector<double>> started, written, heard, blocked, sound, over;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    char base = "ACGT"[i % 4];
    started[base].push_back(bench::Millis(runs[i]["start"] - keys[i]));
    // Through the speech server PLAYMODL writes no samples itself.
    if (runs[i].contains("write")) written[base].push_back(bench::Millis(runs[i]["write"] - keys[i]));
    heard[base].push_back(bench::Millis(bursts[i].first - keys[i]));
    blocked[base].push_back(bench::Millis(done[i] - keys[i]));
    sound[base].push_back(bursts[i].second);
    over[base].push_back(bench::Millis(done[i] - keys[i]) - bursts[i].second);
  }
  std::printf("medians over %d rounds, ms from the key:\n", rounds);
  std::printf("base  PLAYMODL runs  first samples written  heard at the sink  editor blocked  sound  blocked beyond the sound\n");
  for (char base : std::string("ACGT"))
    std::printf("%c     %13.1f  %21s  %17.1f  %14.1f  %5.1f  %24.1f\n", base, Median(started[base]),
                written[base].empty() ? "-" : std::to_string(Median(written[base])).substr(0, 5).c_str(),
                Median(heard[base]), Median(blocked[base]), Median(sound[base]), Median(over[base]));
  return 0;
}
