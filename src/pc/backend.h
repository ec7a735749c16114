// The seam between the emulated PC console and the machine it runs on.
//
// The program draws on an in-memory 80x25 screen of code-page-437 characters
// and attribute bytes and reads PC key codes. A backend puts that screen on a
// real terminal (or records it, in tests), reads keys, sounds the bell and
// the speaker, waits and runs the speech program. Every blocking call is preceded by a
// Present of the current screen, so what the user sees is exactly the cells
// at the moment the program stops to wait.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace pc {

inline constexpr int ScreenCols = 80;
inline constexpr int ScreenRows = 25;

// One screen cell, in the byte order of PC video memory.
struct Cell {
  std::uint8_t Char;
  std::uint8_t Attr;
  friend bool operator==(const Cell&, const Cell&) = default;
};
using Cells = std::array<Cell, ScreenCols * ScreenRows>;

// A key as the PC keyboard gives it: a character code, or Char 0 and the
// key's scan code for an extended key (arrows, function keys, Alt and a letter).
struct PcKey {
  std::uint8_t Char;
  std::uint8_t Scan;
  friend bool operator==(const PcKey&, const PcKey&) = default;
};

// The run ended from outside: a signal whose default would end the process,
// or the terminal gone (Signal is then SIGHUP's number, 1). Thrown by
// whichever backend call noticed it, it unwinds to the process entry, so
// every destructor on the way runs and a running speech program is ended and
// reaped.
struct SessionEnded {
  int Signal;
  bool TerminalGone;  // the terminal is not to be touched again
};

// Esc was typed where the screen cannot be seen (behind the notice of a
// terminal too small for it): the run ends as Esc with an empty name ends
// it. Thrown by ReadKey, it unwinds to the process entry as SessionEnded does.
struct LeaveAsked {};

class Backend {
 public:
  virtual ~Backend() = default;
  // Shows the cells with the cursor at the 0-based screen column and row.
  virtual void Present(const Cells& cells, int col, int row) = 0;
  // Something else has written on the terminal (a file saved to it): the
  // next Present draws every cell again, whatever it believes is shown.
  virtual void Invalidate() = 0;
  // Waits for the next key. This and every other wait may throw
  // SessionEnded; this one LeaveAsked too.
  virtual PcKey ReadKey() = 0;
  // The bell: one short sound (the console's BEL character).
  virtual void Bell() = 0;
  // The speaker: a tone of hz from now until StopTone. A backend without a
  // speaker rings the bell instead.
  virtual void StartTone(int hz) {
    static_cast<void>(hz);
    Bell();
  }
  virtual void StopTone() {}
  virtual void Sleep(int ms) = 0;
  // Runs a program found on PATH with the given arguments (argv[0] is its
  // name) and waits until it has ended, for at most 10 s: a program still
  // running then is ended (with whatever it started) and the wait is over.
  // Failures are not reported.
  virtual void RunProgram(const std::vector<std::string>& argv) = 0;
  // The same, but a key typed while the program runs ends it at once (with
  // whatever it started); the key is kept for the next read.
  virtual void RunProgramUntilKey(const std::vector<std::string>& argv) { RunProgram(argv); }
  // Whether a key has been typed that no read has taken yet; never waits.
  virtual bool KeyWaiting() { return false; }
  // The speech program and its switches to say a notice of the backend's
  // own with (the notice's words go after them as one argument); none: it
  // is not said. A backend without notices has nothing to say.
  virtual void SayNoticesWith(std::vector<std::string> command) { static_cast<void>(command); }
  // Gives the terminal back as it was found; safe to call more than once.
  virtual void Restore() = 0;
};

// The backend in use; the program installs one before it starts.
void SetBackend(Backend* backend);
Backend& Current();

}  // namespace pc
