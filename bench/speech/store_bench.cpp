// The speech server's memory as its store of sounds fills: the four bases
// made ahead at 640 volume and speed pairs (2,560 sounds, 3 to 26 KB each),
// with the server's resident size after every 64 pairs, its peak and what
// it holds at the end. Through a PulseAudio server of the benchmark's own.
//   store_bench [PLAYMODL]     the PLAYMODL whose server is measured (this
//                              build's unless named)
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "child.h"
#include "speech/protocol/link.h"

namespace {

namespace pt = playmodl_test;
namespace link = speech::protocol;
using namespace std::chrono_literals;
constexpr int Pairs = 640;

double ResidentMiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

template <typename Expected>
bool Ask(int fd, const link::Message& m) {
  link::Message answer;
  return link::Send(fd, m) && link::Receive(fd, answer, link::Clock::now() + 10s) == link::Received::Arrived &&
         std::holds_alternative<Expected>(answer);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string playmodl = argc > 1 ? argv[1] : pt::PlaymodlPath();
  pt::TempDir dir;
  pt::PulseServer sound;
  if (std::string why = pt::StartPulseServer(dir.Path(), sound); !why.empty()) {
    std::fprintf(stderr, "no sound server: %s\n", why.c_str());
    return 1;
  }
  pt::SpeechRuntime runtime;
  const pt::Outcome prepared = pt::RunProgram({playmodl, "--prepare"}, runtime.Env(sound.ClientEnv));
  const std::optional<pid_t> pid = runtime.ServerPid();
  if (prepared.ExitCode != 0 || !pid) {
    std::fprintf(stderr, "no speech server: %s\n", prepared.Stderr.c_str());
    return 1;
  }
  const int fd = link::Connect(runtime.Socket().string());
  // A tone client: asks for nothing but Prepare.
  if (!Ask<link::Welcome>(fd, link::Hello{link::Role::Tone, {}})) return 1;
  std::printf("PLAYMODL %s\nresident MiB: at the start %.1f\n", playmodl.c_str(), ResidentMiB(*pid));
  double peak = 0;
  int pairs = 0;
  for (int volume = 1; volume <= 100 && pairs < Pairs; ++volume) {
    for (int speed : {1, 10, 25, 50, 100, 200, 255}) {
      if (!Ask<link::Ready>(fd, link::Prepare{volume, speed})) {
        std::fprintf(stderr, "no answer to Prepare\n");
        return 1;
      }
      peak = std::max(peak, ResidentMiB(*pid));
      if (++pairs % 64 == 0) std::printf("  after %4d sounds: %.1f\n", pairs * 4, ResidentMiB(*pid));
      if (pairs == Pairs) break;
    }
  }
  std::printf("peak %.1f, at the end %.1f\n", peak, ResidentMiB(*pid));
  close(fd);
  runtime.StopServer();
  return 0;
}
