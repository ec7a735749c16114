// Measures the terminal backend on a pseudo-terminal (80x25, TERM=xterm-256color,
// LANG=C.UTF-8): the bytes and write calls each kind of frame costs against
// the cells it changes, and the time from start to the first frame.
//
// The screens are the editor's own: the program runs on the scripted backend
// (the default answers, then one base typed) and its frames are shown on the
// real backend by this program run again, as a child on the pseudo-terminal.
// The parent reads everything the child writes and counts it frame by frame.
//
//   terminal_bench [ROUNDS]   (default 20; the times are the median of the rounds)
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/terminal.h"
#include "program/mainprog.h"
#include "script.h"

namespace {

using Clock = std::chrono::steady_clock;
using pc::Cell;
using pc::Cells;

struct Frame {
  const char* Name;
  Cells Screen;
  int Col, Row;
  int Changed;  // cells that differ from the frame before (the first: from a blank terminal)
};

Cells RunEditor(std::vector<pc::PcKey> keys, int& col, int& row) {
  script::ScriptBackend script(std::move(keys));
  script.KeepFrames = false;
  script.KeepEvents = false;
  pc::SetBackend(&script);
  try {
    core::MainProgram();
  } catch (const script::ScriptEnd&) {
  }
  col = script.Last.Col;
  row = script.Last.Row;
  return script.Last.Screen;
}

int Differing(const Cells& a, const Cells& b) {
  int n = 0;
  for (std::size_t i = 0; i < a.size(); ++i) n += a[i] == b[i] ? 0 : 1;
  return n;
}

std::vector<Frame> EditorFrames() {
  std::vector<pc::PcKey> start;
  for (int i = 0; i < 4; ++i) start.push_back(script::KeyEnter);
  std::vector<Frame> frames;
  Cells blank;
  blank.fill(Cell{' ', 7});

  Frame standing{"first frame (standing screen)", {}, 0, 0, 0};
  standing.Screen = RunEditor(start, standing.Col, standing.Row);
  standing.Changed = Differing(standing.Screen, blank);
  frames.push_back(standing);

  Frame same{"same frame again", standing.Screen, standing.Col, standing.Row, 0};
  frames.push_back(same);

  Frame oneCell{"one cell changed", standing.Screen, standing.Col, standing.Row, 1};
  Cell& c = oneCell.Screen[static_cast<std::size_t>(standing.Row * pc::ScreenCols + standing.Col)];
  c.Char = c.Char == 'G' ? 'C' : 'G';
  frames.push_back(oneCell);

  Frame cursor{"cursor moved only", oneCell.Screen, standing.Col + 1, standing.Row, 0};
  frames.push_back(cursor);

  std::vector<pc::PcKey> typed = start;
  typed.push_back(script::Ch('A'));
  Frame base{"one base typed (editor frame)", {}, 0, 0, 0};
  base.Screen = RunEditor(typed, base.Col, base.Row);
  base.Changed = Differing(base.Screen, cursor.Screen);
  frames.push_back(base);
  return frames;
}

std::uint64_t WriteCalls() {
  std::ifstream io("/proc/self/io");
  std::string key;
  std::uint64_t value = 0;
  while (io >> key >> value)
    if (key == "syscw:") return value;
  return 0;
}

long long NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// The child: the real backend on the pseudo-terminal. After each frame it
// reports on the control pipe and waits for the parent to have read it all.
[[noreturn]] void Child(long long started, int report, int go) {
  const std::vector<Frame> frames = EditorFrames();
  auto say = [&](const std::string& line) {
    [[maybe_unused]] ssize_t n = write(report, line.data(), line.size());
    char ack;
    [[maybe_unused]] ssize_t m = read(go, &ack, 1);
  };
  {
    const long long constructing = NowNs();
    platform::TerminalBackend backend;
    const long long ready = NowNs();
    for (std::size_t i = 0; i < frames.size(); ++i) {
      const std::uint64_t before = WriteCalls();
      backend.Present(frames[i].Screen, frames[i].Col, frames[i].Row);
      const long long shown = NowNs();
      const std::uint64_t calls = WriteCalls() - before;
      std::ostringstream line;
      line << i << ' ' << calls << ' ' << started << ' ' << constructing << ' ' << ready << ' ' << shown << '\n';
      say(line.str());
    }
    backend.Restore();
  }
  std::_Exit(0);
}

struct Measured {
  std::size_t Bytes = 0;
  std::uint64_t Writes = 0;
  double ExecMs = 0;       // fork to the child's main
  double BackendMs = 0;    // constructing the backend
  double PresentMs = 0;    // the frame's Present
};

// One round: fork onto a new pseudo-terminal, show every frame, count.
std::vector<Measured> Round(const char* self) {
  int report[2], go[2];
  if (pipe(report) != 0 || pipe(go) != 0) std::exit(1);
  winsize size{};
  size.ws_row = pc::ScreenRows;
  size.ws_col = pc::ScreenCols;
  int master = -1;
  const long long forked = NowNs();
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) {
    std::perror("forkpty");
    std::exit(1);
  }
  if (pid == 0) {
    close(report[0]);
    close(go[1]);
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    const std::string reportFd = std::to_string(report[1]), goFd = std::to_string(go[0]);
    execl(self, self, "--child", reportFd.c_str(), goFd.c_str(), static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  close(report[1]);
  close(go[0]);

  std::vector<Measured> results;
  std::size_t bytes = 0;
  std::array<char, 65536> buffer;
  std::string pending;
  bool childDone = false;
  while (!childDone) {
    std::array<pollfd, 2> fds{{{master, POLLIN, 0}, {report[0], POLLIN, 0}}};
    if (poll(fds.data(), 2, 5000) <= 0) break;
    if (fds[0].revents & POLLIN) {
      ssize_t n = read(master, buffer.data(), buffer.size());
      if (n > 0) bytes += static_cast<std::size_t>(n);
    }
    if (fds[1].revents & (POLLIN | POLLHUP)) {
      ssize_t n = read(report[0], buffer.data(), buffer.size());
      if (n <= 0) {
        childDone = true;
        continue;
      }
      pending.append(buffer.data(), static_cast<std::size_t>(n));
      std::size_t eol;
      while ((eol = pending.find('\n')) != std::string::npos) {
        std::istringstream line(pending.substr(0, eol));
        pending.erase(0, eol + 1);
        std::size_t index;
        Measured m;
        long long started, constructing, ready, shown;
        line >> index >> m.Writes >> started >> constructing >> ready >> shown;
        // Everything the frame wrote is in the terminal by now; take what is still in flight.
        pollfd p{master, POLLIN, 0};
        while (poll(&p, 1, 30) > 0) {
          ssize_t got = read(master, buffer.data(), buffer.size());
          if (got <= 0) break;
          bytes += static_cast<std::size_t>(got);
        }
        m.Bytes = bytes;
        bytes = 0;
        m.ExecMs = static_cast<double>(started - forked) / 1e6;
        m.BackendMs = static_cast<double>(ready - constructing) / 1e6;
        m.PresentMs = static_cast<double>(shown - ready) / 1e6;  // meaningful for the first frame
        results.push_back(m);
        [[maybe_unused]] ssize_t w = write(go[1], "k", 1);
      }
    }
  }
  // What the child writes on leaving is not a frame.
  while (read(master, buffer.data(), buffer.size()) > 0) {
  }
  close(master);
  close(report[0]);
  close(go[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  return results;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const long long started = NowNs();
  if (argc == 4 && std::string(argv[1]) == "--child") Child(started, std::atoi(argv[2]), std::atoi(argv[3]));
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  const std::vector<Frame> frames = EditorFrames();

  std::vector<std::vector<Measured>> all;
  std::vector<double> exec, backend, present, total;
  for (int r = 0; r < rounds; ++r) {
    std::vector<Measured> m = Round(argv[0]);
    if (m.size() != frames.size()) {
      std::fprintf(stderr, "terminal_bench: round %d gave %zu of %zu frames\n", r, m.size(), frames.size());
      return 1;
    }
    exec.push_back(m[0].ExecMs);
    backend.push_back(m[0].BackendMs);
    present.push_back(m[0].PresentMs);
    total.push_back(m[0].ExecMs + m[0].BackendMs + m[0].PresentMs);
    all.push_back(std::move(m));
  }

  std::printf("terminal backend on a pty, 80x25, TERM=xterm-256color, LANG=C.UTF-8 (%d rounds)\n\n", rounds);
  std::printf("%-32s %8s %8s %8s %12s\n", "frame", "cells", "bytes", "writes", "bytes/cell");
  for (std::size_t i = 0; i < frames.size(); ++i) {
    // Bytes and writes are the same in every round; the first round's stand.
    const Measured& m = all[0][i];
    std::string perCell = frames[i].Changed > 0 ? std::to_string(static_cast<double>(m.Bytes) / frames[i].Changed) : "-";
    if (perCell != "-") perCell = perCell.substr(0, perCell.find('.') + 3);
    std::printf("%-32s %8d %8zu %8llu %12s\n", frames[i].Name, frames[i].Changed, m.Bytes,
                static_cast<unsigned long long>(m.Writes), perCell.c_str());
  }
  std::printf("\ntimes to the first frame (median of %d):\n", rounds);
  std::printf("  fork and exec to main          %7.2f ms\n", Median(exec));
  std::printf("  constructing the backend       %7.2f ms\n", Median(backend));
  std::printf("  the first Present              %7.2f ms\n", Median(present));
  std::printf("  start to the first frame       %7.2f ms  (the three together; not the time the\n"
              "                                             bench itself takes to make the screens)\n",
              Median(total));
  return 0;
}
