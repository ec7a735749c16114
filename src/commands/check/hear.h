// The differences between two typings heard, one line each as the listing
// shows it: the position in the first spoken as a number, then the first's
// bases, then the second's (a side holding nothing is heard as "-"), the
// word being spoken marked. The keys are those of reading back: Space pauses
// and resumes, Left or Backspace goes to the previous difference, Right to
// the next, q, Esc or Ctrl-C stops.
#pragma once

#include <vector>

#include "commands/check/compare.h"
#include "commands/readback/readback.h"
#include "pc/lineconsole.h"

namespace check {

// Speaks the differences in the voice of the options (their speed and
// volume); at the end the listing's last line. Hearing stops at the first
// word the speech program cannot say (exit code 1, and why).
readback::ReadEnd HearDifferences(const std::vector<Difference>& differences, const readback::ReadOptions& voice,
                                  pc::LineConsole& console);

}  // namespace check
