// A sound server of a test's own, for the tests written in shell:
//   soundserver pulseaudio|pipewire ROOT
// starts it under ROOT (see StartSoundServer), prints what a client needs
// (PULSE_SERVER=..., PULSE_CLIENTCONFIG=..., SINK=...) and then "ready",
// and runs it until SIGTERM or SIGINT. Exits 77 when it cannot start here,
// with the reason on standard output.
#include <signal.h>

#include <cstdio>
#include <string>

#include "child.h"

int main(int argc, char** argv) {
  using namespace playmodl_test;
  const std::optional<SoundSystem> system = argc == 3 ? SoundSystemNamed(argv[1]) : std::nullopt;
  if (!system) {
    std::fprintf(stderr, "usage: soundserver pulseaudio|pipewire ROOT\n");
    return 2;
  }
  sigset_t ending;
  sigemptyset(&ending);
  sigaddset(&ending, SIGTERM);
  sigaddset(&ending, SIGINT);
  sigprocmask(SIG_BLOCK, &ending, nullptr);
  PulseServer server;
  if (const std::string why = StartSoundServer(*system, argv[2], server); !why.empty()) {
    std::printf("no %s server can start here: %s\n", NameOf(*system), why.c_str());
    return 77;
  }
  for (const auto& [name, value] : server.ClientEnv) {
    if (value && (name == "PULSE_SERVER" || name == "PULSE_CLIENTCONFIG")) {
      std::printf("%s=%s\n", name.c_str(), value->c_str());
    }
  }
  std::printf("SINK=%s\nready\n", PulseServer::Sink);
  std::fflush(stdout);
  int signal = 0;
  sigwait(&ending, &signal);
  server.Stop();
  return 0;
}
