// Keys per second through the whole editor on the scripted backend: 10,000
// bases typed with speech off (waits recorded, not slept), then a save.
// Reports the rate, the slowest keys and the memory peak; then, for 100
// bases, how many cells each typed base changes on the screen, the bytes of
// UTF-8 their characters take, and the bytes a terminal needs for them: per
// run of changed cells on a row one cursor position (ESC [ row ; col H),
// per change of colour within it the colour that changed (ESC [ 3n m for the
// foreground, ESC [ 4n m for the background), and the characters.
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

#include "pc/cp437.h"
#include "program/mainprog.h"
#include "script.h"

namespace {

int Utf8Length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : 3; }

// Cells changed from frame to frame over 100 typed bases, per base.
void ChangedCells(const std::string& width) {
  std::vector<pc::PcKey> keys = script::TypeText("Q\r" + width + "\r\r\r");
  const std::size_t startKeys = keys.size();
  const int bases = 100;
  for (int i = 0; i < bases; ++i) keys.push_back(script::Ch(static_cast<std::uint8_t>("ACGT"[i % 4])));
  script::ScriptBackend backend(keys);
  std::size_t firstFrame = 0;
  std::size_t read = 0;
  backend.BeforeRead = [&] {
    if (++read == startKeys + 1) firstFrame = backend.Frames.size() - 1;
  };
  pc::SetBackend(&backend);
  try {
    core::MainProgram();
  } catch (const script::ScriptEnd&) {
  }
  long cells = 0, bytes = 0, needed = 0;
  int fg = -1, bg = -1;
  for (std::size_t f = firstFrame + 1; f < backend.Frames.size(); ++f) {
    const auto& before = backend.Frames[f - 1].Screen;
    const auto& after = backend.Frames[f].Screen;
    for (int row = 0; row < 25; ++row) {
      bool inRun = false;
      for (int col = 0; col < 80; ++col) {
        const auto& now = after[static_cast<std::size_t>(row * 80 + col)];
        if (now == before[static_cast<std::size_t>(row * 80 + col)]) {
          inRun = false;
          continue;
        }
        if (!inRun) needed += static_cast<long>(("\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H").size());
        inRun = true;
        if ((now.Attr & 15) != fg) needed += 5;
        if (((now.Attr >> 4) & 7) != bg) needed += 5;
        fg = now.Attr & 15;
        bg = (now.Attr >> 4) & 7;
        int length = Utf8Length(pc::Cp437ToUnicode(now.Char));
        ++cells;
        bytes += length;
        needed += length;
      }
    }
  }
  std::printf("per typed base: %.1f cells changed, %.1f bytes of characters, %.1f bytes needed\n",
              static_cast<double>(cells) / bases, static_cast<double>(bytes) / bases,
              static_cast<double>(needed) / bases);
}

}  // namespace

int main(int argc, char** argv) {
  using Clock = std::chrono::steady_clock;
  std::string width = argc > 1 ? argv[1] : "4";
  auto dir = std::filesystem::temp_directory_path() / ("nucleopad-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);

  std::vector<pc::PcKey> keys;
  auto type = [&keys](const std::string& text) {
    auto k = script::TypeText(text);
    keys.insert(keys.end(), k.begin(), k.end());
  };
  type("Q\r" + width + "\r\r\r");
  const std::size_t startKeys = keys.size();
  for (int i = 0; i < 10000; ++i) type(std::string(1, "ACGT"[i % 4]));
  keys.push_back(script::Alt('s'));
  type("bench.seq\r ");

  script::ScriptBackend backend(keys);
  backend.KeepFrames = false;
  backend.KeepEvents = false;
  // The time each key took: from its read to the next read.
  std::vector<double> took;
  took.reserve(keys.size());
  Clock::time_point last{};
  bool first = true;
  backend.BeforeRead = [&] {
    auto now = Clock::now();
    if (!first) took.push_back(std::chrono::duration<double, std::micro>(now - last).count());
    first = false;
    last = now;
  };
  pc::SetBackend(&backend);
  auto t0 = Clock::now();
  try {
    core::MainProgram();
  } catch (const script::ScriptEnd&) {
  }
  double seconds = std::chrono::duration<double>(Clock::now() - t0).count();

  // The bases are the 10,000 keys after the start-up answers; the rest is the save.
  std::vector<double> bases(took.begin() + static_cast<long>(startKeys),
                            took.begin() + static_cast<long>(startKeys) + 10000);
  double save = 0;
  for (std::size_t i = startKeys + 10000; i < took.size(); ++i) save += took[i];
  double typing = 0;
  for (double t : bases) typing += t;
  std::sort(bases.begin(), bases.end());
  auto pct = [&](double p) { return bases[static_cast<std::size_t>(p * static_cast<double>(bases.size() - 1))]; };
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  auto saved = std::filesystem::exists("bench.seq") ? std::filesystem::file_size("bench.seq") : 0;
  std::printf("whole run: %zu keys in %.3f s\n", keys.size(), seconds);
  std::printf("10,000 bases typed in %.3f s: %.0f keys/s\n", typing / 1e6, 10000 / (typing / 1e6));
  std::printf("per base (us): median %.1f  p99 %.1f  max %.1f\n", pct(0.5), pct(0.99), pct(1.0));
  std::printf("the save: %.2f ms for %ju bytes\n", save / 1000, static_cast<std::uintmax_t>(saved));
  std::printf("peak resident memory: %ld KiB\n", usage.ru_maxrss);
  ChangedCells(width);
  std::filesystem::current_path("/");
  std::filesystem::remove_all(dir);
}
