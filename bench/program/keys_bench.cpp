// Keys per second through the whole editor on the scripted backend: 10,000
// bases typed with speech off (waits recorded, not slept), then a save.
// Reports the rate, the slowest keys and the memory peak.
//   build/bench/program/keys_bench [width]
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/mainprog.h"
#include "platform/script.h"

int main(int argc, char** argv) {
  using Clock = std::chrono::steady_clock;
  std::string width = argc > 1 ? argv[1] : "4";
  auto dir = std::filesystem::temp_directory_path() / ("nucleopad-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);

  std::vector<platform::PcKey> keys;
  auto type = [&keys](const std::string& text) {
    auto k = platform::TypeText(text);
    keys.insert(keys.end(), k.begin(), k.end());
  };
  type("Q\r" + width + "\r\r\r");
  const std::size_t startKeys = keys.size();
  for (int i = 0; i < 10000; ++i) type(std::string(1, "ACGT"[i % 4]));
  keys.push_back(platform::Alt('s'));
  type("bench.seq\r ");

  platform::ScriptBackend backend(keys);
  backend.KeepFrames = false;
  backend.KeepEvents = false;
  std::vector<double> perKey;
  perKey.reserve(keys.size());
  Clock::time_point last{};
  std::size_t read = 0;
  backend.BeforeRead = [&] {
    auto now = Clock::now();
    if (read > startKeys) perKey.push_back(std::chrono::duration<double, std::micro>(now - last).count());
    last = now;
    ++read;
  };
  platform::SetBackend(&backend);
  auto t0 = Clock::now();
  try {
    core::MainProgram();
  } catch (const platform::ScriptEnd&) {
  }
  double seconds = std::chrono::duration<double>(Clock::now() - t0).count();

  std::sort(perKey.begin(), perKey.end());
  auto pct = [&](double p) { return perKey.empty() ? 0.0 : perKey[static_cast<std::size_t>(p * static_cast<double>(perKey.size() - 1))]; };
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  auto saved = std::filesystem::exists("bench.seq") ? std::filesystem::file_size("bench.seq") : 0;
  std::printf("keys: %zu in %.3f s: %.0f keys/s\n", keys.size(), seconds, static_cast<double>(keys.size()) / seconds);
  std::printf("per key (us): median %.1f  p99 %.1f  max %.1f\n", pct(0.5), pct(0.99), pct(1.0));
  std::printf("saved file: %ju bytes\n", static_cast<std::uintmax_t>(saved));
  std::printf("peak resident memory: %ld KiB\n", usage.ru_maxrss);
  std::filesystem::current_path("/");
  std::filesystem::remove_all(dir);
}
