// The differences between two typings heard, one line each as the listing
// shows it: the position in the first spoken as a number, then the first's
// bases, then the second's (a side holding nothing is heard as the number
// zero), the word being spoken marked. The keys are those of reading back: Space pauses
// and resumes, Left or Backspace goes to the previous difference, Right to
// the next, q, Esc or Ctrl-C stops.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "commands/check/compare.h"
#include "commands/readback/listening.h"
#include "commands/readback/readback.h"
#include "pc/lineconsole.h"

namespace check {

// What the speech program is given for a side that holds nothing: said as
// the number zero.
inline constexpr std::string_view NothingSaid = "00";

// A word of a difference's line as it is heard: where it stands in the line
// DifferenceLine gives, and what is said, a number or a cell; the pause of a
// blank stands before the second's first word.
struct HeardWord {
  std::size_t Offset;
  std::size_t Count;
  std::string Said;
  bool Number = false;
  bool PauseBefore = false;
};
std::vector<HeardWord> HeardWords(const Difference& difference);

// Says one word with the line shown, the word marked; false when the speech
// program failed.
bool SayWord(readback::Listening& listening, const std::string& line, const HeardWord& word);

// Speaks the differences in the voice of the options (their speed and
// volume), after the listing's first line; at the end its last line.
// Hearing stops at the first word the speech program cannot say, and the
// rest of the listing is shown (exit code 1, and why).
readback::ReadEnd HearDifferences(const std::vector<Difference>& differences, const readback::ReadOptions& voice,
                                  pc::LineConsole& console);

}  // namespace check
