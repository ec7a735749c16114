// The tone through the speech server: a request, and an answer within a
// bound, so that a tone never keeps the editor waiting.
#include "platform/tone.h"

#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>

#include "platform/process.h"
#include "speech/protocol/link.h"

namespace platform {

namespace {

namespace link = speech;
using link::Clock;
using link::Kind;
using link::Message;

// The most a tone may wait for the server, all told: the tick's wait of
// 25 ms is never stretched by more than this.
constexpr auto MostWait = std::chrono::microseconds(1500);

// The speech program the editor speaks with, found as the speech command finds it.
constexpr const char* SpeechProgram = "PLAYMODL";

}  // namespace

Tone::~Tone() {
  Stop();
  Unlink();
}

void Tone::PrepareSpeech() {
  if (preparer_) return;
  if (std::optional<ChildProcess> child = ChildProcess::Start({ProgramToRun(SpeechProgram), "--prepare"})) {
    preparer_.emplace(std::move(*child));
  }
}

bool Tone::Link(Clock::time_point deadline) {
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

void Tone::Unlink() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  sounding_ = false;
}

void Tone::Tidy() {
  if (preparer_ && preparer_->Ended()) preparer_.reset();
}

bool Tone::Start(int hz) {
  const auto deadline = Clock::now() + MostWait;
  Tidy();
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

void Tone::Stop() {
  if (!sounding_) return;
  sounding_ = false;
  Message off;
  off.What = Kind::ToneOff;
  if (!link::Send(fd_, off)) Unlink();
}

}  // namespace platform
