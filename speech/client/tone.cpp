// The tone's link to the speech server.
#include "speech/client/tone.h"

#include <unistd.h>

#include <optional>
#include <string>

#include "speech/protocol/limits.h"

namespace speech::client {

namespace {

namespace link = protocol;
using link::Clock;
using link::Kind;
using link::Message;

}  // namespace

ToneLink::~ToneLink() {
  Stop();
  Unlink();
}

bool ToneLink::Link(Clock::time_point deadline) {
  const std::optional<std::string> folder = link::Folder();
  if (!folder) return false;
  fd_ = link::Connect(link::SocketPath(*folder));
  if (fd_ < 0) return false;
  Message hello;
  hello.A = link::ToneClient;
  hello.SetText("nucleopad");
  Message answer;
  if (!link::PeerOfSameUser(fd_) || !link::Send(fd_, hello) ||
      link::Receive(fd_, answer, deadline) != link::Received::Message || answer.What != Kind::Hello ||
      answer.Version != link::Protocol) {
    Unlink();
    return false;
  }
  return true;
}

void ToneLink::Unlink() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  sounding_ = false;
}

bool ToneLink::Start(int hz) {
  const auto deadline = Clock::now() + link::ToneWaitLimit;
  Stop();
  if (fd_ >= 0) {
    // A server that has ended or stepped aside since: the next one, if any.
    Message old;
    link::Received got;
    while ((got = link::Receive(fd_, old, Clock::now())) == link::Received::Message) {
    }
    if (got == link::Received::Closed) Unlink();
  }
  if (fd_ < 0 && !Link(deadline)) return false;
  Message tone;
  tone.What = Kind::Tone;
  tone.A = hz;
  Message answer;
  if (!link::Send(fd_, tone)) {
    Unlink();
    return false;
  }
  const link::Received got = link::Receive(fd_, answer, deadline);
  if (got != link::Received::Message) {
    Unlink();  // ended, or too slow to be of use
    return false;
  }
  sounding_ = answer.What == Kind::Ready;
  return sounding_;
}

void ToneLink::Stop() {
  if (!sounding_) return;
  sounding_ = false;
  Message off;
  off.What = Kind::ToneOff;
  if (!link::Send(fd_, off)) Unlink();
}

}  // namespace speech::client
