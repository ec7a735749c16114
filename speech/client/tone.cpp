// The tone's link to the speech server.
#include "speech/client/tone.h"

#include <unistd.h>

#include <optional>
#include <string>

#include "speech/protocol/limits.h"

namespace speech::client {

namespace {

using protocol::Clock;
using protocol::Message;
using protocol::Received;

}  // namespace

ToneLink::~ToneLink() {
  Stop();
  Unlink();
}

bool ToneLink::Link(Clock::time_point deadline) {
  const std::optional<std::string> folder = protocol::Folder();
  if (!folder) return false;
  fd_ = protocol::Connect(protocol::SocketPath(*folder));
  if (fd_ < 0) return false;
  Message answer;
  if (!protocol::PeerOfSameUser(fd_) || !protocol::Send(fd_, protocol::Hello{protocol::Role::Tone, "nucleopad"}) ||
      protocol::Receive(fd_, answer, deadline) != Received::Arrived ||
      !std::holds_alternative<protocol::Welcome>(answer)) {
    Unlink();
    return false;
  }
  return true;
}

// May be called with no connection. Clearing sounding_ too keeps a later Stop from sending on a
// closed descriptor.
void ToneLink::Unlink() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  sounding_ = false;
}

bool ToneLink::Start(int hz) {
  // One deadline covers both the greeting, if a new link is needed, and the answer to the tone, so
  // linking leaves less time for the answer.
  const auto deadline = Clock::now() + protocol::ToneWaitLimit;
  Stop();
  if (fd_ >= 0) {
    // A server that has ended or stepped aside since: the next one, if any.
    Message old;
    Received got;
    // A deadline of now takes only what has already come: leftover messages are dropped so that
    // none is read as the answer to this tone, and TimedOut ends the loop with the link kept.
    while ((got = protocol::Receive(fd_, old, Clock::now())) == Received::Arrived) {
    }
    if (got == Received::Closed) Unlink();
  }
  if (fd_ < 0 && !Link(deadline)) return false;
  if (!protocol::Send(fd_, protocol::Tone{hz})) {
    Unlink();
    return false;
  }
  Message answer;
  if (protocol::Receive(fd_, answer, deadline) != Received::Arrived) {
    Unlink();  // ended, or too slow to be of use
    return false;
  }
  // An answer other than Ready keeps the connection, so the next Start can ask on it again without
  // a new greeting.
  sounding_ = std::holds_alternative<protocol::Ready>(answer);
  return sounding_;
}

void ToneLink::Stop() {
  if (!sounding_) return;
  sounding_ = false;
  if (!protocol::Send(fd_, protocol::ToneOff{})) Unlink();
}

}  // namespace speech::client
