// Two typings of 10,000 bases compared: the whole process (nucleopad
// --compare, its listing to /dev/null) against the whole process's start
// (nucleopad --version), and the comparison alone in this process, for two
// typings the same, with a few slips of each kind, and with nothing in common
// but the letters (the worst case for the alignment).
//   build/bench/check/compare_bench [runs]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "commands/check/compare.h"
#include "typings.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Times {
  double Median, Max;
};

Times Of(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v.back()};
}

// One run of the editor with these words, its output to /dev/null; the wall time.
double Run(const std::vector<std::string>& words) {
  std::vector<char*> argv{const_cast<char*>(NUCLEOPAD_PATH)};
  for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto t0 = Clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, NUCLEOPAD_PATH, &actions, nullptr, argv.data(), environ) != 0) std::exit(1);
  int status = 0;
  waitpid(pid, &status, 0);
  const double ms = Ms(Clock::now() - t0);
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) std::exit(1);
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
  const fs::path dir = fs::temp_directory_path() / ("nucleopad-compare-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string first = Bases(7, 10000);
  std::string slips = first;
  for (int k = 0; k < 10; ++k) {
    const std::size_t at = static_cast<std::size_t>(k) * 997 + 11;
    if (k % 3 == 0) slips[at] = slips[at] == 'A' ? 'C' : 'A';
    if (k % 3 == 1) slips.erase(at, 1);
    if (k % 3 == 2) slips.insert(at, 1, slips[at]);  // a base typed twice
  }
  slips.resize(10000, 'A');
  struct Case {
    const char* Name;
    std::string Second;
  };
  const std::vector<Case> cases = {{"the same", first}, {"10 slips", slips}, {"unrelated", Bases(99, 10000)}};
  std::ofstream(dir / "first.txt", std::ios::binary) << first;

  std::vector<double> start;
  for (int r = 0; r < runs; ++r) start.push_back(Run({"--version"}));
  const Times s = Of(start);
  std::printf("10,000 bases each, medians (and the slowest) of %d runs, in ms\n", runs);
  std::printf("%-10s  %10s  %16s  %15s\n", "", "differences", "whole process", "comparison alone");
  std::printf("%-10s  %10s  %8.2f (%5.2f)  %15s   nucleopad --version\n", "start", "", s.Median, s.Max, "");
  for (const Case& c : cases) {
    std::ofstream(dir / "second.txt", std::ios::binary) << c.Second;
    std::vector<double> whole, alone;
    std::size_t found = 0;
    for (int r = 0; r < runs; ++r) {
      whole.push_back(Run({"--compare", (dir / "first.txt").string(), (dir / "second.txt").string()}));
      const auto t0 = Clock::now();
      found = check::Compare(first, c.Second).size();
      alone.push_back(Ms(Clock::now() - t0));
    }
    const Times w = Of(whole), a = Of(alone);
    std::printf("%-10s  %10zu  %8.2f (%5.2f)  %8.2f (%5.2f)\n", c.Name, found, w.Median, w.Max, a.Median, a.Max);
  }
  fs::remove_all(dir);
}
