// What every reading aloud has in common: the keys that steer it, the voice
// (every word through the speech program as the editor speaks a typed base,
// a blank as a short pause, a run of one base as the base and its count), a
// line shown with the word being spoken marked, and the pause that Space
// holds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pc/lineconsole.h"

namespace readback {

inline constexpr int GroupPauseMs = 400;  // after each group
inline constexpr int BlankPauseMs = 250;  // a blank cell (and < > |, which are never spoken)

// Space pauses and resumes; Left or Backspace goes back; Right goes on; q,
// Esc or Ctrl-C stops.
enum class Action { None, Pause, Back, Next, Stop };
Action ActionOf(pc::PcKey key);

// How many cells from cells[from] on are heard as one: the run of the same
// base there (letters in either case, as they sound alike) when it is at
// least least long (never when least is 0), else 1. Blanks, and < > |, are
// never a run.
std::size_t HeardAsOne(std::string_view cells, std::size_t from, std::int32_t least);

class Listening {
 public:
  explicit Listening(pc::LineConsole& console) : console_(console) {}

  pc::LineConsole& Console() { return console_; }
  // A word (a number, or a base) through the speech program; false, and
  // the run noted, when the program cannot be run or fails.
  bool Speak(std::string_view word);
  // A cell: spoken, or the blank pause for a blank and for < > |.
  bool SpeakCell(std::uint8_t cell);
  // A run of count of a cell: the cell, then "N times" when count is more than 1.
  bool SpeakRun(std::uint8_t cell, std::size_t count);
  bool CannotSpeak() const { return failure_.has_value(); }
  // Once speech has failed, why, in one line: the speech program's own
  // words, with where (such as "base 12") it failed.
  std::string FailureText(std::string_view where) const;
  // The next key typed so far as an action, without waiting; nothing when none is waiting.
  std::optional<Action> TakeAction();
  // Shown paused until the next key that acts: None when it is Space again
  // (reading resumes), else that key's action.
  Action Paused();
  // The line written over itself as cells, count of them from offset in
  // reverse video (none when count is 0).
  void ShowLine(std::string_view text, std::size_t offset = 0, std::size_t count = 0);

 private:
  pc::LineConsole& console_;
  std::optional<pc::ProgramRun> failure_;
};

}  // namespace readback
