#include "platform/keyinput.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <string_view>

#include "platform/environment.h"
#include "platform/process.h"
#include "platform/signals.h"

namespace platform {

namespace {

constexpr pc::Millis ChildLimit = 10000;

// The first line of a program's standard error, made safe to show: every
// control character a "?", at most 200 characters.
std::string FirstLine(std::string_view text) {
  text = text.substr(0, text.find('\n'));
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  std::string line(text.substr(0, 200));
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return line;
}

// How a program that ended by itself went.
pc::ProgramRun Outcome(const std::string& name, int status, std::string_view errors) {
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {true, true, {}};
  std::string why = FirstLine(errors);
  if (!why.empty()) return {true, false, why};
  if (WIFSIGNALED(status)) {
    const int sig = WTERMSIG(status);
    return {true, false, name + " was ended by signal " + std::to_string(sig) + " (" + strsignal(sig) + ")"};
  }
  return {true, false, name + " ended with exit code " + std::to_string(WEXITSTATUS(status))};
}

}  // namespace

pc::Millis Now() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void KeyInput::Open(int tty, bool utf8) {
  tty_ = tty;
  gone_ = false;
  const pc::Millis escDelay = MillisFromEnvironment("ESCDELAY", 25, 0, 10000);
  decoder_ = pc::KeyDecoder(pc::KeyDecoder::Config{.Utf8 = utf8, .EscDelay = escDelay});
}

short KeyInput::Wait(int fd, pc::Millis timeout) {
  std::array<pollfd, 3> fds{};
  nfds_t count = 0;
  fds[count++] = {signals::WakeFd(), POLLIN, 0};
  const nfds_t fdAt = count;
  if (fd >= 0) fds[count++] = {fd, POLLIN, 0};
  const nfds_t ttyAt = count;
  if (tty_ >= 0 && !gone_ && !decoder_.Full()) fds[count++] = {tty_, POLLIN, 0};
  const int ms = timeout < 0 ? -1 : static_cast<int>(std::min<pc::Millis>(timeout, INT_MAX));
  if (poll(fds.data(), count, ms) <= 0) return 0;  // EINTR: the signal pipe has the news
  if (ttyAt < count && fds[ttyAt].revents != 0) Read();
  return fd >= 0 ? fds[fdAt].revents : 0;
}

// As much as the terminal's own buffer can hold, so a paste takes few reads.
void KeyInput::Read() {
  std::array<std::uint8_t, 4096> buffer;
  const ssize_t n = ::read(tty_, buffer.data(), buffer.size());
  if (n > 0) {
    decoder_.Feed(std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(n)), Now());
    return;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  gone_ = true;
}

void KeyInput::ReadReady() {
  if (tty_ < 0) return;
  // A few reads empty the terminal's buffer; a paste still streaming in is
  // not followed to its end.
  pollfd tty{tty_, POLLIN, 0};
  for (int reads = 0; reads < 16 && !gone_ && poll(&tty, 1, 0) > 0 && (tty.revents & POLLIN) != 0; ++reads) Read();
}

std::optional<pc::PcKey> KeyInput::Next() {
  decoder_.Expire(Now());
  return decoder_.Next();
}

bool KeyInput::Holds(pc::PcKey key, std::size_t from) {
  decoder_.Expire(Now());
  return decoder_.Holds(key, from);
}

void WaitFor(int ms, const std::function<void()>& service, const std::function<void(int, pc::Millis)>& wait) {
  const pc::Millis end = Now() + std::max(ms, 0);
  for (;;) {
    service();
    const pc::Millis left = end - Now();
    if (left <= 0) return;
    wait(-1, left);
  }
}

pc::ProgramRun RunToEnd(const std::vector<std::string>& argv, const std::function<void()>& service,
                        const std::function<void(int, pc::Millis)>& wait, bool keepErrors) {
  std::optional<ChildProcess> child = ChildProcess::Start(argv, keepErrors);
  if (!child) return {};
  // A child that never ends (a hung sound server) is ended at the limit.
  // An exception from a wait (the session ending) ends and reaps it too.
  const pc::Millis limit = Now() + MillisFromEnvironment("NUCLEOPAD_CHILD_LIMIT_MS", ChildLimit, 1, ChildLimit);
  while (!child->Ended()) {
    service();
    const pc::Millis left = limit - Now();
    if (left <= 0) {
      child->Stop();
      return {true, false, argv[0] + " did not end in time and was stopped"};
    }
    // Without a descriptor for the child's end, a look every 10 ms.
    const int fd = child->EndFd();
    wait(fd, fd >= 0 ? left : std::min<pc::Millis>(left, 10));
  }
  return Outcome(argv[0], child->Status(), child->Errors());
}

}  // namespace platform
