// espeak-ng's helper: it reads requests (the character, the rate, the
// number, the form, the length of the words, then the words) from its socket and answers each from a fork that speaks
// it once. The server's side waits on it with a limit and starts another when
// it is lost.
#include "speech/synth/helper.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include "speech/protocol/limits.h"
#include "speech/protocol/messages.h"
#include "speech/synth/espeak.h"

extern char** environ;

namespace speech::synth {

namespace {

using Clock = std::chrono::steady_clock;

struct Header {
  std::int32_t Ok = 0;     // 1 when the samples follow, else the message
  std::int32_t Rate = 0;
  std::uint32_t Count = 0;  // samples, or bytes of the message
};

enum class Moved { All, Lost, Late };

// Reads or writes all the bytes before the deadline (none: no limit).
template <bool Reading>
Moved Move(int fd, void* data, std::size_t size, std::optional<Clock::time_point> deadline = std::nullopt) {
  auto* p = static_cast<char*>(data);
  while (size > 0) {
    if (deadline) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
      pollfd ready{fd, static_cast<short>(Reading ? POLLIN : POLLOUT), 0};
      const int n = left > 0 ? poll(&ready, 1, static_cast<int>(left)) : 0;
      if (n < 0 && errno == EINTR) continue;
      if (n == 0) return Moved::Late;
    }
    const ssize_t n = Reading ? read(fd, p, size) : send(fd, p, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Moved::Lost;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return Moved::All;
}

void Answer(int fd, const std::string& error, int rate, const std::vector<std::int16_t>& samples) {
  Header h;
  h.Ok = error.empty() ? 1 : 0;
  h.Rate = rate;
  h.Count = static_cast<std::uint32_t>(error.empty() ? samples.size() : error.size());
  Move<false>(fd, &h, sizeof(h));
  if (error.empty()) {
    Move<false>(fd, const_cast<std::int16_t*>(samples.data()), samples.size() * sizeof(std::int16_t));
  } else {
    Move<false>(fd, const_cast<char*>(error.data()), error.size());
  }
}

}  // namespace

[[noreturn]] void RunHelper(int fd) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  prctl(PR_SET_NAME, "playmodl-espeak");  // told apart from the server in a process list
  Espeak espeak;
  Answer(fd, espeak.Error(), espeak.SampleRate(), {});
  if (!espeak.Error().empty()) _exit(1);
  std::array<std::int32_t, 5> request{};
  std::array<char, protocol::MaxTextBytes> words{};
  while (Move<true>(fd, request.data(), sizeof(request)) == Moved::All) {
    const auto length =
        static_cast<std::size_t>(std::clamp<std::int32_t>(request[4], 0, static_cast<std::int32_t>(words.size())));
    if (Move<true>(fd, words.data(), length) != Moved::All) break;
    const pid_t child = fork();
    if (child == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      Answer(fd, {}, espeak.SampleRate(),
             espeak.Speak(static_cast<std::uint8_t>(request[0]), request[1], request[2],
                           static_cast<SpokenForm>(request[3]), std::string_view(words.data(), length)));
      _exit(0);
    }
    if (child < 0) {
      Answer(fd, "cannot fork to speak", 0, {});
      continue;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Killed while it answered, it may have left half an answer: the
    // server, finding the socket closed, starts a new helper.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) _exit(1);
  }
  _exit(0);
}

EspeakHelper::EspeakHelper(std::string program) : program_(std::move(program)) { Launch(); }

EspeakHelper::~EspeakHelper() {
  if (fd_ >= 0) close(fd_);  // it ends when its socket does
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
}

// This program again, never a fork of the server: the server has threads
// by now, and a fork of it would hold their locks.
bool EspeakHelper::Launch() {
  waited_ = false;
  error_.clear();
  std::array<int, 2> pair{};
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair.data()) != 0) {
    error_ = "cannot make a socket pair";
    waited_ = true;
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pair[1], HelperFd);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int s : {SIGPIPE, SIGTERM, SIGINT, SIGHUP}) sigaddset(&defaults, s);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::string name = "playmodl-espeak";
  std::string helper = HelperSwitch;
  char* argv[] = {name.data(), helper.data(), nullptr};
  const int spawned = posix_spawn(&pid_, program_.c_str(), &actions, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  close(pair[1]);
  if (spawned != 0) {
    close(pair[0]);
    pid_ = -1;
    error_ = std::string("cannot start espeak-ng's helper: ") + std::strerror(spawned);
    waited_ = true;
    return false;
  }
  fd_ = pair[0];
  return true;
}

void EspeakHelper::Lose() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  pid_ = -1;
  waited_ = false;
}

bool EspeakHelper::Started() {
  if (!waited_) {
    waited_ = true;
    Header h;
    const auto deadline = Clock::now() + protocol::HelperStartLimit;
    if (fd_ < 0 || Move<true>(fd_, &h, sizeof(h), deadline) != Moved::All) {
      error_ = "espeak-ng could not start";
    } else if (h.Ok != 1) {
      error_.resize(std::min(h.Count, protocol::MostHelperErrorBytes));
      if (Move<true>(fd_, error_.data(), error_.size(), deadline) != Moved::All) error_ = "espeak-ng could not start";
    } else {
      sampleRate_ = h.Rate;
    }
    if (!error_.empty()) {
      Lose();
      waited_ = true;
    }
  }
  return error_.empty();
}

const std::string& EspeakHelper::Error() {
  Started();
  return error_;
}

int EspeakHelper::SampleRate() {
  Started();
  return sampleRate_;
}

std::optional<std::vector<std::int16_t>> EspeakHelper::Speak(std::uint8_t code, int rate, std::int32_t number,
                                                            SpokenForm form, const std::string& words) {
  // A helper found lost is started again and asked once more.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (fd_ < 0 && !Launch()) return std::nullopt;
    if (!Started()) return std::nullopt;
    bool lost = false;
    std::optional<std::vector<std::int16_t>> samples = Ask(code, rate, number, form, words, lost);
    if (samples || !lost) return samples;
  }
  return std::nullopt;
}

std::optional<std::vector<std::int16_t>> EspeakHelper::Ask(std::uint8_t code, int rate, std::int32_t number,
                                                          SpokenForm form, const std::string& words, bool& lost) {
  const auto deadline = Clock::now() + protocol::HelperSpeakLimit;
  const std::string said = words.substr(0, protocol::MaxTextBytes);
  std::array<std::int32_t, 5> request{code, rate, number, static_cast<std::int32_t>(form),
                                      static_cast<std::int32_t>(said.size())};
  Header h;
  Moved moved = Move<false>(fd_, request.data(), sizeof(request), deadline);
  if (moved == Moved::All) moved = Move<false>(fd_, const_cast<char*>(said.data()), said.size(), deadline);
  if (moved == Moved::All) moved = Move<true>(fd_, &h, sizeof(h), deadline);
  const std::uint32_t most = h.Ok == 1 ? protocol::MostSamples : protocol::MostHelperErrorBytes;
  if (moved == Moved::All && h.Count > most) moved = Moved::Lost;
  std::vector<std::int16_t> samples(moved == Moved::All && h.Ok == 1 ? h.Count : 0);
  std::string message(moved == Moved::All && h.Ok != 1 ? h.Count : 0, '\0');
  if (moved == Moved::All) {
    moved = h.Ok == 1 ? Move<true>(fd_, samples.data(), samples.size() * sizeof(std::int16_t), deadline)
                      : Move<true>(fd_, message.data(), message.size(), deadline);
  }
  if (moved != Moved::All) {
    // Lost, or too slow (then it is not asked again): a new helper next time.
    lost = moved == Moved::Lost;
    Lose();
    return std::nullopt;
  }
  if (h.Ok != 1) return std::nullopt;  // it could not fork: asked again next time
  return samples;
}

}  // namespace speech::synth
