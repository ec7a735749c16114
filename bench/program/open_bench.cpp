// Opening a full sequence (10,000 cells) saved in SelfForm at widths 1, 4
// and 60: the time to read and check the file, and the time the whole
// editor's start-up takes with it against without it (the entry of the
// cells, gutter and echo included), on the scripted backend.
//   build/bench/program/open_bench [runs]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "commands/files/forms.h"
#include "commands/files/open.h"
#include "editor/editor.h"
#include "program/mainprog.h"
#include "script.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The start-up with these answers, up to the first key of the command loop.
double StartUp(int width, const files::OpenedFile* file) {
  std::vector<pc::PcKey> keys;
  for (const std::string& answer : {std::string("Q"), std::to_string(width), std::string(), std::string()}) {
    for (char c : answer) keys.push_back(script::Ch(static_cast<std::uint8_t>(c)));
    keys.push_back(script::KeyEnter);
  }
  script::ScriptBackend backend(keys);
  backend.KeepFrames = false;
  backend.KeepEvents = false;
  pc::SetBackend(&backend);
  auto t0 = Clock::now();
  try {
    if (file)
      core::MainProgram(*file);
    else
      core::MainProgram();
  } catch (const script::ScriptEnd&) {
  }
  return Ms(Clock::now() - t0);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 20;
  auto dir = std::filesystem::temp_directory_path() / ("nucleopad-open-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  files::SeqCells cells;
  for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<std::uint8_t>("ACGT"[i * 7 % 4]);
  std::printf("width  bytes   read (ms)  start-up without / with the file (ms), medians of %d\n", runs);
  for (int w : {1, 4, 60}) {
    const std::string name = (dir / "full.seq").string();
    const std::string bytes = files::SelfForm(cells, core::SeqCapacity + 1, static_cast<std::int16_t>(w), name);
    std::ofstream(name, std::ios::binary) << bytes;
    std::vector<double> read, without, with;
    files::OpenedFile file;
    for (int r = 0; r < runs; ++r) {
      auto t0 = Clock::now();
      files::Loaded loaded = files::LoadSequence(name);
      read.push_back(Ms(Clock::now() - t0));
      if (!loaded.Ok() || loaded.Cells.size() != cells.size()) return 1;
      file = {name, loaded.Cells};
      without.push_back(StartUp(w, nullptr));
      with.push_back(StartUp(w, &file));
    }
    std::printf("%5d  %6zu  %9.3f  %9.3f / %.3f\n", w, bytes.size(), Median(read), Median(without), Median(with));
  }
  std::filesystem::remove_all(dir);
}
