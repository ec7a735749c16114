// A small program on the terminal backend for the real-terminal tests: it
// shows a known screen and lists every key it reads as "char:scan".
//
// Screen (0-based rows):
//   0      a blue-on-light-grey bar with the title
//   1-8    the 256 codes, 32 a row, light grey on black (row 1 + code/32, column code%32)
//   1-6    a double frame at columns 34-59 (yellow on blue), a single one at 62-79
//   10     "#" in the 16 foregrounds on black (columns 0-15), blanks on the 8
//          backgrounds (columns 20-27), a blinking "B" (column 30)
//   12     "count N"; the cursor stands at column 20 + N % 40 of this row
//   14-21  the keys read, oldest first
//   23     what the last action did
//   24     light grey bar with the action keys
// Keys: F10 ends (exit code 0); F9 sleeps 2 s; F8 runs the --run program; F7 rings the bell;
// Ctrl-F5 reads keys without drawing until the next Ctrl-F5, then shows "quiet N" (N keys between).
//
// Options: --job        take the terminal in a process group of its own (so a
//                       stop signal really stops it)
//          --pidfile F  write the process id to F
//          --hook F     when SIGTERM/SIGHUP ends it, append "hook <signal>" to F
//          --keylog F   append every key read to F, "char:scan" a line, as it is read
//          --repeat N   F8 runs the program N times and shows the longest run
//                       in ms ("ran N, longest M ms")
//          --run PROG ARGS...  the program F8 runs (the rest of the arguments)
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "pc/pckeys.h"
#include "platform/terminal.h"

namespace {

using pc::Cell;
using pc::PcKey;

constexpr int Cols = pc::ScreenCols;

struct Screen {
  pc::Cells Cells{};
  void Put(int col, int row, std::uint8_t ch, std::uint8_t attr) {
    if (col < 0 || col >= Cols || row < 0 || row >= pc::ScreenRows) return;
    Cells[static_cast<std::size_t>(row * Cols + col)] = Cell{ch, attr};
  }
  void Text(int col, int row, const std::string& text, std::uint8_t attr) {
    for (char c : text) Put(col++, row, static_cast<std::uint8_t>(c), attr);
  }
  void Fill(int row, std::uint8_t attr) {
    for (int c = 0; c < Cols; ++c) Put(c, row, ' ', attr);
  }
  void Frame(int left, int top, int right, int bottom, const char (&g)[7], std::uint8_t attr) {
    // g: top-left, top-right, bottom-left, bottom-right, horizontal, vertical
    for (int c = left + 1; c < right; ++c) {
      Put(c, top, static_cast<std::uint8_t>(g[4]), attr);
      Put(c, bottom, static_cast<std::uint8_t>(g[4]), attr);
    }
    for (int r = top + 1; r < bottom; ++r) {
      Put(left, r, static_cast<std::uint8_t>(g[5]), attr);
      Put(right, r, static_cast<std::uint8_t>(g[5]), attr);
      for (int c = left + 1; c < right; ++c) Put(c, r, ' ', attr);
    }
    Put(left, top, static_cast<std::uint8_t>(g[0]), attr);
    Put(right, top, static_cast<std::uint8_t>(g[1]), attr);
    Put(left, bottom, static_cast<std::uint8_t>(g[2]), attr);
    Put(right, bottom, static_cast<std::uint8_t>(g[3]), attr);
  }
};

constexpr char DoubleFrame[7] = {'\xC9', '\xBB', '\xC8', '\xBC', '\xCD', '\xBA', 0};
constexpr char SingleFrame[7] = {'\xDA', '\xBF', '\xC0', '\xD9', '\xC4', '\xB3', 0};

Screen Base() {
  Screen s;
  for (int r = 0; r < pc::ScreenRows; ++r) s.Fill(r, 0x07);
  s.Fill(0, 0x71);
  s.Text(1, 0, "Nucleopad terminal probe", 0x71);
  for (int code = 0; code < 256; ++code) s.Put(code % 32, 1 + code / 32, static_cast<std::uint8_t>(code), 0x07);
  s.Frame(34, 1, 59, 6, DoubleFrame, 0x1E);
  s.Text(36, 3, "double frame", 0x1E);
  s.Frame(62, 1, 79, 6, SingleFrame, 0x07);
  s.Text(64, 3, "single frame", 0x07);
  for (int fg = 0; fg < 16; ++fg) s.Put(fg, 10, '#', static_cast<std::uint8_t>(fg));
  for (int bg = 0; bg < 8; ++bg) s.Put(20 + bg, 10, ' ', static_cast<std::uint8_t>(bg << 4 | 7));
  s.Put(30, 10, 'B', 0x87);
  s.Fill(24, 0x70);
  s.Text(1, 24, "F10 quit  F9 sleep  F8 run  F7 bell", 0x70);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  bool job = false;
  std::string pidFile, hookFile, keyLogFile;
  int repeat = 1;
  std::vector<std::string> run;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--job") job = true;
    else if (a == "--pidfile" && i + 1 < argc) pidFile = argv[++i];
    else if (a == "--hook" && i + 1 < argc) hookFile = argv[++i];
    else if (a == "--keylog" && i + 1 < argc) keyLogFile = argv[++i];
    else if (a == "--repeat" && i + 1 < argc) repeat = std::stoi(argv[++i]);
    else if (a == "--run") {
      run.assign(argv + i + 1, argv + argc);
      break;
    } else {
      std::cerr << "termprobe: unknown option " << a << "\n";
      return 2;
    }
  }
  if (job) {
    // A process group of its own in the foreground, its parent outside it:
    // not orphaned, so SIGTSTP stops it as it would a job of a shell.
    setpgid(0, 0);
    signal(SIGTTOU, SIG_IGN);
    tcsetpgrp(STDIN_FILENO, getpgrp());
    signal(SIGTTOU, SIG_DFL);
  }
  if (!pidFile.empty()) std::ofstream(pidFile) << getpid() << "\n";
  std::ofstream keyLog;
  if (!keyLogFile.empty()) keyLog.open(keyLogFile, std::ios::app);

  try {
    platform::TerminalBackend backend;
    try {
      const Screen base = Base();
      std::deque<std::string> log;
      std::string status = "ready";
      int count = 0, bells = 0;
      for (;;) {
        Screen s = base;
        s.Text(0, 12, "count " + std::to_string(count), 0x07);
        // The log, wrapped at whole tokens; the oldest go when it is full.
        for (;;) {
          int row = 14, col = 0;
          for (const std::string& t : log) {
            if (col + static_cast<int>(t.size()) > Cols) {
              ++row;
              col = 0;
            }
            col += static_cast<int>(t.size()) + 1;
          }
          if (row <= 21 || log.empty()) break;
          log.pop_front();
        }
        int row = 14, col = 0;
        for (const std::string& t : log) {
          if (col + static_cast<int>(t.size()) > Cols) {
            ++row;
            col = 0;
          }
          s.Text(col, row, t, 0x07);
          col += static_cast<int>(t.size()) + 1;
        }
        s.Text(0, 23, status, 0x07);
        backend.Present(s.Cells, 20 + count % 40, 12);

        const PcKey key = backend.ReadKey();
        ++count;
        log.push_back(std::to_string(key.Char) + ":" + std::to_string(key.Scan));
        if (keyLog.is_open()) keyLog << log.back() << std::endl;
        if (key == PcKey{0, pc::scan::Fn(10)}) break;
        if (key == PcKey{0, pc::scan::Fn(9)}) {
          status = "sleeping";
          Screen z = s;
          z.Text(0, 23, status + "      ", 0x07);
          backend.Present(z.Cells, 20 + count % 40, 12);
          backend.Sleep(2000);
          status = "slept";
        } else if (key == PcKey{0, pc::scan::Fn(8)}) {
          status = "running";
          Screen z = s;
          z.Text(0, 23, status + "      ", 0x07);
          backend.Present(z.Cells, 20 + count % 40, 12);
          using Clock = std::chrono::steady_clock;
          Clock::duration longest{};
          for (int n = 0; n < repeat; ++n) {
            const Clock::time_point start = Clock::now();
            backend.RunProgram(run);
            longest = std::max(longest, Clock::now() - start);
          }
          status = "ran";
          if (repeat > 1)
            status += " " + std::to_string(repeat) + ", longest " +
                      std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(longest).count()) + " ms";
        } else if (key == PcKey{0, pc::scan::Fn(7)}) {
          backend.Bell();
          status = "bell " + std::to_string(++bells);
        } else if (key == PcKey{0, pc::scan::CtrlFn(5)}) {
          int quiet = 0;
          for (PcKey k = backend.ReadKey(); k != PcKey{0, pc::scan::CtrlFn(5)}; k = backend.ReadKey(), ++quiet)
            if (keyLog.is_open()) keyLog << int(k.Char) << ':' << int(k.Scan) << '\n';
          if (keyLog.is_open()) keyLog << "0:98" << std::endl;
          count += quiet + 1;
          status = "quiet " + std::to_string(quiet);
        }
      }
    } catch (const pc::LeaveAsked&) {
      // Esc behind the too-small notice: the probe ends as asked, with 0.
    } catch (const pc::SessionEnded& end) {
      if (!hookFile.empty()) std::ofstream(hookFile, std::ios::app) << "hook " << end.Signal << "\n";
      return 1;
    }
    backend.Restore();
  } catch (const platform::TerminalError& e) {
    std::cerr << "termprobe: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
