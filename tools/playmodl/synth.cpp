// The speech maker's process: it reads requests (the character, the rate, the number, the form)
// from its socket and answers each from a fork that speaks it once.
#include "synth.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "speech.h"

namespace playmodl {

namespace {

// Sent as raw memory: both ends are forks of one program, so layout and byte order agree.
struct Header {
  std::int32_t Ok = 0;     // 1 when the samples follow, else the message
  std::int32_t Rate = 0;
  std::uint32_t Count = 0;  // samples, or bytes of the message
};

// A stream socket may take only part of the data, so this goes on from where the last write
// stopped; an interrupted call is repeated.
bool WriteAll(int fd, const void* data, std::size_t size) {
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// End of stream before the full size counts as failure, so a caller never takes a partial message
// for a whole one.
bool ReadAll(int fd, void* data, std::size_t size) {
  auto* p = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

void Answer(int fd, const std::string& error, int rate, const std::vector<std::int16_t>& samples) {
  Header h;
  h.Ok = error.empty() ? 1 : 0;
  h.Rate = rate;
  h.Count = static_cast<std::uint32_t>(error.empty() ? samples.size() : error.size());
  WriteAll(fd, &h, sizeof(h));
  if (error.empty()) {
    WriteAll(fd, samples.data(), samples.size() * sizeof(std::int16_t));
  } else {
    WriteAll(fd, error.data(), error.size());
  }
}

// The child's whole life: it starts espeak-ng once, reports how that went, then serves requests
// one after another until its socket ends.
[[noreturn]] void Make(int fd) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  prctl(PR_SET_NAME, "playmodl-espeak");  // told apart from the server in a process list
  Speaker speaker;
  // This first answer, without samples, is the one Started reads; it carries the sample rate or
  // the reason for failing.
  Answer(fd, speaker.Error(), speaker.SampleRate(), {});
  if (!speaker.Error().empty()) _exit(1);
  std::array<std::int32_t, 4> request{};
  while (ReadAll(fd, request.data(), sizeof(request))) {
    // The fork inherits the started Speaker, so no request pays for starting espeak-ng again, and
    // what speaking changes in memory is gone with the fork.
    const pid_t child = fork();
    if (child == 0) {
      Answer(fd, {}, speaker.SampleRate(),
             speaker.Speak(static_cast<std::uint8_t>(request[0]), request[1], request[2],
                           static_cast<SpokenForm>(request[3])));
      // Skips destructors and exit handlers, which belong to the process that forked.
      _exit(0);
    }
    if (child < 0) {
      // The requester is already waiting for a header, so a failed fork must be answered too.
      Answer(fd, "cannot fork to speak", 0, {});
      continue;
    }
    // Waiting before the next request is read keeps answers in order and leaves no zombie.
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  _exit(0);
}

}  // namespace

SpeechMaker::SpeechMaker() {
  std::array<int, 2> pair{};
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair.data()) != 0) {
    error_ = "cannot make a socket pair";
    // With no child to hear from, Started must not try to read; it just reports the error.
    waited_ = true;
    return;
  }
  pid_ = fork();
  if (pid_ == 0) {
    // If the child kept this end open, its read would not see the end of the stream when the
    // parent closes its own copy.
    close(pair[0]);
    Make(pair[1]);
  }
  // Likewise, the parent can only notice the child's death if it holds no copy of the child's end.
  close(pair[1]);
  if (pid_ < 0) {
    close(pair[0]);
    error_ = "cannot fork";
    waited_ = true;
    return;
  }
  fd_ = pair[0];
}

SpeechMaker::~SpeechMaker() {
  if (fd_ >= 0) close(fd_);  // it ends when its socket does
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
}

// The first call blocks until the child's opening answer arrives; later calls return the
// remembered outcome. Error, SampleRate and Speak all come through here, so that answer is read
// before any reply to a request.
bool SpeechMaker::Started() {
  if (!waited_) {
    waited_ = true;
    Header h;
    if (!ReadAll(fd_, &h, sizeof(h))) {
      error_ = "espeak-ng could not start";
    } else if (h.Ok != 1) {
      error_.resize(h.Count);
      ReadAll(fd_, error_.data(), error_.size());
    } else {
      sampleRate_ = h.Rate;
    }
  }
  return error_.empty();
}

const std::string& SpeechMaker::Error() {
  Started();
  return error_;
}

int SpeechMaker::SampleRate() {
  Started();
  return sampleRate_;
}

// One request, then its answer, over the same stream. Nothing is returned when the exchange fails,
// whereas an empty vector means the child answered with no samples.
std::optional<std::vector<std::int16_t>> SpeechMaker::Speak(std::uint8_t code, int rate, std::int32_t number,
                                                            SpokenForm form) {
  if (!Started()) return std::nullopt;
  // The order must match the indexes Make reads: character, rate, number, form.
  const std::array<std::int32_t, 4> request{code, rate, number, static_cast<std::int32_t>(form)};
  Header h;
  if (!WriteAll(fd_, request.data(), sizeof(request)) || !ReadAll(fd_, &h, sizeof(h))) return std::nullopt;
  if (h.Ok != 1) {
    // The message is read though not used, so that the next answer's header is found where it is
    // expected.
    std::string ignored(h.Count, '\0');
    ReadAll(fd_, ignored.data(), ignored.size());
    return std::nullopt;
  }
  std::vector<std::int16_t> samples(h.Count);
  if (!ReadAll(fd_, samples.data(), samples.size() * sizeof(std::int16_t))) return std::nullopt;
  return samples;
}

}  // namespace playmodl
