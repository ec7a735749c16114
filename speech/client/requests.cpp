// PLAYMODL's requests and their answers.
#include "speech/client/requests.h"

#include <chrono>

#include "speech/protocol/limits.h"
#include "speech/protocol/link.h"

namespace speech::client {

namespace link = protocol;
using link::Clock;
using link::Kind;
using link::Message;

Answered Speak(int fd, const protocol::Request& request) {
  Message m;
  m.What = Kind::Speak;
  m.A = request.Volume;
  m.B = request.Speed;
  m.C = request.Character;
  m.D = request.Number;
  m.SetText(protocol::FormName(request.Form));
  Message answer;
  if (!link::Send(fd, m)) return {Outcome::Alone};
  if (link::Receive(fd, answer, Clock::now() + link::StartPlaying) != link::Received::Message) return {Outcome::Alone};
  if (answer.What == Kind::NoDevice && answer.A == link::SoundServerHangs) {
    // Speaking alone would wait on the same sound server.
    return {Outcome::Failed, "no sound device: " + answer.GetText()};
  }
  if (answer.What != Kind::Started) return {Outcome::Alone};  // it never began: the speech program does it all
  const auto end = Clock::now() + std::chrono::milliseconds(answer.A) + link::AnswerMargin;
  switch (link::Receive(fd, answer, end)) {
    case link::Received::Message:
      if (answer.What == Kind::Done) return {Outcome::Spoken};
      return {Outcome::Failed, "sound device: " + answer.GetText()};
    case link::Received::Closed:
      return {Outcome::Failed, "the speech server ended while speaking"};
    case link::Received::TimedOut:
      break;
  }
  return {Outcome::Failed, "the speech server did not finish"};
}

std::string Prepare(int fd, int volume, int speed, protocol::SpokenForm form) {
  Message m;
  m.What = Kind::Prepare;
  m.A = volume;
  m.B = speed;
  m.SetText(protocol::FormName(form));
  Message answer;
  if (!link::Send(fd, m)) return "no answer";
  if (link::Receive(fd, answer, Clock::now() + link::StartPlaying) == link::Received::Message &&
      answer.What == Kind::Ready) {
    return {};
  }
  return answer.GetText();
}

}  // namespace speech::client
