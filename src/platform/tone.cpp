// The tone through the speech server: a request, and an answer within a
// bound, so that a tone never keeps the editor waiting.
#include "platform/tone.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>

#include "platform/speechlink.h"

extern char** environ;

namespace platform {

namespace {

namespace link = speech;
using link::Clock;
using link::Kind;
using link::Message;

// The most a tone may wait for the server, all told: the tick's wait of
// 25 ms is never stretched by more than this.
constexpr auto MostWait = std::chrono::microseconds(1500);

// The speech program the editor speaks with.
constexpr const char* SpeechProgram = "PLAYMODL";

}  // namespace

Tone::~Tone() {
  Stop();
  Unlink();
  Reap();
}

void Tone::PrepareSpeech() {
  if (preparer_ > 0) return;
  // Like the speech command's own runs: nothing of the terminal, a session
  // of its own, the default signal handling.
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  if (posix_spawn_file_actions_init(&actions) != 0) return;
  if (posix_spawnattr_init(&attr) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return;
  }
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID);
  std::string name = SpeechProgram;
  std::string prepare = "--prepare";
  char* argv[] = {name.data(), prepare.data(), nullptr};
  pid_t pid = -1;
  if (posix_spawnp(&pid, SpeechProgram, &actions, &attr, argv, environ) == 0) preparer_ = pid;
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
}

void Tone::Reap() {
  if (preparer_ > 0 && waitpid(preparer_, nullptr, WNOHANG) == preparer_) preparer_ = 0;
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

bool Tone::Start(int hz) {
  const auto deadline = Clock::now() + MostWait;
  Reap();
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
