// Speaking alone: the speaker of last resort, which PLAYMODL becomes when no
// speech server answers in time or none can be used. espeak-ng starts here
// while the sound server connects; the sound is played through it (or,
// with no sound server, ALSA's default device), or written to the WAV file
// PLAYMODL_WAV names, and the program ends when its last sample has been
// played. Every wait has a limit: a sound server that does not answer, or
// does not play the sound by its length and a margin, ends it with exit
// code 1 and one line.
#pragma once

#include "speech/protocol/messages.h"

namespace speech::programs {

// The exit code.
int SpeakAlone(const protocol::Speak& request);

}  // namespace speech::programs
