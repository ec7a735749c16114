// PLAYMODL's requests to the speech server and their answers.
#pragma once

#include <string>

#include "speech/protocol/forms.h"
#include "speech/protocol/request.h"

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

// Speak, then the answers: Started, and Done once the last sample has been
// played. Started must come within StartPlaying, Done within the sound's
// length and AnswerMargin.
Answered Speak(int fd, const protocol::Request& request);

// Prepare, and Ready within StartPlaying: empty when the server is ready,
// else why not.
std::string Prepare(int fd, int volume, int speed, protocol::SpokenForm form);

}  // namespace speech::client
