// The seam of reading a sequence aloud: the terminal used line by line (text
// written as it is, cells as the screen draws them, a base marked), keys,
// pauses and the speech program. A backend fills it on a real terminal, or
// from a script in tests.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/backend.h"

namespace pc {

// How a program run to its end went.
struct ProgramRun {
  bool Started = false;
  bool Succeeded = false;  // ended by itself with exit code 0
  // When started and not succeeded, why, in one line: the first line it
  // wrote on standard error, else how it ended.
  std::string Why;
};

class LineConsole {
 public:
  virtual ~LineConsole() = default;
  // Text as it is, CR and LF included.
  virtual void Write(std::string_view text) = 0;
  // Cells of a sequence (code-page-437 codes), drawn as the editor's screen
  // draws them; a backend without a screen's glyphs takes them as text.
  virtual void WriteCells(std::string_view cells) { Write(cells); }
  // Whether what is written next is marked (shown in reverse).
  virtual void Mark(bool on) = 0;
  // Runs a program as the editor runs the speech program and waits for it
  // to end; keys typed meanwhile are kept.
  virtual ProgramRun RunProgram(const std::vector<std::string>& argv) = 0;
  // Waits; keys typed meanwhile are kept.
  virtual void Sleep(int ms) = 0;
  // The next key typed so far, without waiting.
  virtual std::optional<PcKey> TakeKey() = 0;
  // The next key, waiting for it. Every call may throw SessionEnded.
  virtual PcKey ReadKey() = 0;
};

}  // namespace pc
