// Reading a saved sequence aloud, to check it against its source: in groups
// aligned as the file's lines would be, each group's first position spoken
// before its bases, every base through the speech program as the editor
// speaks a typed one, with a short pause after each group; a run of one
// base within a group, at least Runs long, is said as the base and its
// count. The terminal shows each group as a SelfForm line with the base (or
// the run) being spoken marked.
//
// Keys act after the base being spoken: Space pauses and resumes; Left or
// Backspace goes back to the start of the group (at its start: to the group
// before); Right skips to the next group; q, Esc or Ctrl-C stops.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "commands/readback/listening.h"
#include "pc/lineconsole.h"

namespace readback {

inline constexpr int MaxGroup = 60;

struct ReadOptions {
  std::int32_t From = 1;         // the first base read
  std::int32_t Group = 10;       // bases per group, 1 to MaxGroup
  std::string SpeedText = "25";  // as PLAYMODL is to receive them
  std::string VolumeText = "100";
  std::int32_t Runs = 4;         // the least run of one base said as the base and its count; 0: none
};

// How a reading ended: the exit code, 0 when read to the end or stopped, 1
// when the speech program could not be run or failed (reading stops at the
// first failure); and then why, in one line.
struct ReadEnd {
  int ExitCode = 0;
  std::string Why;
};

// Reads the cells aloud on the console. Options are taken as valid (From
// within the cells, Group in range).
ReadEnd ReadAloud(std::string_view cells, const ReadOptions& options, pc::LineConsole& console);

}  // namespace readback
