// The terminal used line by line, for reading a sequence aloud: keys read
// raw (every Ctrl key a key, no echo) and decoded as the editor decodes them,
// text written as it comes, cells as the characters the editor's screen
// shows for them, a marked stretch in reverse video. Every wait
// keeps reading the terminal, so keys typed while the speech program runs
// are decoded as typed and kept, and what a program run writes on standard
// error is kept to say why it failed. A stop from outside gives the terminal
// back until the program is continued; a terminating signal ends the run
// (SessionEnded), with the marking and the line ended first.
//
// Constructing it takes the terminal over; destroying it gives it back.
#pragma once

#include <memory>

#include "pc/lineconsole.h"

namespace platform {

class LineTerminal final : public pc::LineConsole {
 public:
  LineTerminal();  // throws TerminalError (platform/terminal.h)
  ~LineTerminal() override;
  LineTerminal(const LineTerminal&) = delete;
  LineTerminal& operator=(const LineTerminal&) = delete;

  void Write(std::string_view text) override;
  void WriteCells(std::string_view cells) override;
  void Mark(bool on) override;
  pc::ProgramRun RunProgram(const std::vector<std::string>& argv) override;
  void Sleep(int ms) override;
  std::optional<pc::PcKey> TakeKey() override;
  pc::PcKey ReadKey() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
