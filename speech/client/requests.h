// PLAYMODL's requests to the speech server and their answers.
#pragma once

#include <optional>
#include <string>

#include "speech/protocol/messages.h"

namespace speech::client {

enum class Outcome {
  Spoken,  // its last sample has been played
  Failed,  // not heard, for a reason that speaking alone would meet too
  Alone,   // not begun: the caller speaks it alone
};
struct Answered {
  Outcome Result = Outcome::Alone;
  std::string Why;  // one line, when it failed
};

// Speak, then the answers: Started within StartPlaying, and Done once the
// last sample has been played, within the sound's length and AnswerMargin.
Answered Speak(int fd, const protocol::Speak& request);

// Prepare, and Ready within StartPlaying: nothing when the server is ready,
// else why not (the server's words, if it gave any).
std::optional<std::string> Prepare(int fd, const protocol::Prepare& request);

}  // namespace speech::client
