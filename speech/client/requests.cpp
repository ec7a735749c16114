// PLAYMODL's requests and their answers.
#include "speech/client/requests.h"

#include <chrono>

#include "speech/protocol/limits.h"
#include "speech/protocol/link.h"

namespace speech::client {

namespace {

using protocol::Clock;
using protocol::Received;

// What a NoDevice says; nothing for any other message.
std::string Why(const protocol::Message& answer) {
  const auto* none = std::get_if<protocol::NoDevice>(&answer);
  return none != nullptr ? none->Text : std::string();
}

}  // namespace

// Until Started arrives, each failure gives Alone, except a sound server that hangs. After it none
// does, because part of the sound may already have been heard and speaking it again would repeat
// it.
Answered Speak(int fd, const protocol::Speak& request) {
  protocol::Message answer;
  if (!protocol::Send(fd, request)) return {Outcome::Alone};
  if (protocol::Receive(fd, answer, Clock::now() + protocol::StartPlaying) != Received::Arrived) {
    return {Outcome::Alone};
  }
  if (const auto* none = std::get_if<protocol::NoDevice>(&answer);
      none != nullptr && none->Why == protocol::Fault::SoundServerHangs) {
    // Speaking alone would wait on the same sound server.
    return {Outcome::Failed, "no sound device: " + none->Text};
  }
  const auto* started = std::get_if<protocol::Started>(&answer);
  if (started == nullptr) return {Outcome::Alone};  // it never began: the speech program does it all
  // The time runs from the arrival of Started, so a LengthMs of 1500 allows 1.5 s plus
  // AnswerMargin. It is worked out here because started points into answer, which the next Receive
  // is given to fill.
  const auto end = Clock::now() + std::chrono::milliseconds(started->LengthMs) + protocol::AnswerMargin;
  switch (protocol::Receive(fd, answer, end)) {
    case Received::Arrived:
      if (std::holds_alternative<protocol::Done>(answer)) return {Outcome::Spoken};
      return {Outcome::Failed, "sound device: " + Why(answer)};
    case Received::Closed:
      return {Outcome::Failed, "the speech server ended while speaking"};
    case Received::TimedOut:
      break;
  }
  return {Outcome::Failed, "the speech server did not finish"};
}

std::optional<std::string> Prepare(int fd, const protocol::Prepare& request) {
  if (!protocol::Send(fd, request)) return "no answer";
  protocol::Message answer;
  if (protocol::Receive(fd, answer, Clock::now() + protocol::StartPlaying) == Received::Arrived &&
      std::holds_alternative<protocol::Ready>(answer)) {
    return std::nullopt;
  }
  // Without a NoDevice this is an empty string, which still means not ready: only nullopt stands
  // for success, so a caller must test the optional and not the text.
  return Why(answer);
}

}  // namespace speech::client
