// What checking a second typing costs at each base: the slips of a full
// 10,000-base typing counted against its first, as after each base typed at
// its end, for a typing with a few slips, one with a line of 60 bases left
// out (a wider band), and one with nothing in common but the letters (the
// widest band, and the most a base can cost).
//   build/bench/check/verify_bench [runs]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "commands/check/verify.h"
#include "typings.h"

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
  const std::string first = Bases(7, 10000);
  std::string slips = first;
  for (int k = 0; k < 10; ++k) {
    const std::size_t at = static_cast<std::size_t>(k) * 997 + 11;
    if (k % 3 == 0) slips[at] = slips[at] == 'A' ? 'C' : 'A';
    if (k % 3 == 1) slips.erase(at, 1);
    if (k % 3 == 2) std::swap(slips[at], slips[at + 1]);
  }
  std::string skipped = first;
  skipped.erase(5000, 60);
  struct Case {
    const char* Name;
    std::string Typed;
  };
  const std::vector<Case> cases = {
      {"the same", first}, {"10 slips", slips}, {"a line left out", skipped}, {"unrelated", Bases(99, 10000)}};
  std::printf("one base checked at the end of 10,000, medians (and the slowest) of %d runs, in ms\n", runs);
  for (const Case& c : cases) {
    std::vector<double> ms;
    std::int32_t count = 0;
    for (int r = 0; r < runs; ++r) {
      const auto t0 = Clock::now();
      count = check::SlipCounts(c.Typed, first).back();
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-16s  %6d slips  %8.2f (%6.2f)\n", c.Name, static_cast<int>(count), ms[ms.size() / 2], ms.back());
  }
}
