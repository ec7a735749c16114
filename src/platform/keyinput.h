// What both terminal backends wait with: the keys typed on the terminal,
// read as soon as they can be read and decoded with the time they arrived,
// kept until the program asks for them; and a child program waited for, up
// to a limit, while the terminal goes on being read.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pc/keydecoder.h"
#include "pc/lineconsole.h"

namespace platform {

// Milliseconds on the monotonic clock the decoder is fed with.
pc::Millis Now();

class KeyInput {
 public:
  // The terminal to read, its character set, and the Esc delay: 25 ms, or
  // ESCDELAY from the environment.
  void Open(int tty, bool utf8);
  // No more reading: the terminal has been given back.
  void Close() { tty_ = -1; }

  // Until fd (if >= 0), the signal pipe or the terminal has news, or the
  // timeout (negative: none) has passed; what the terminal has is read at
  // once. Returns fd's events. While the decoder holds its limit of keys the
  // terminal is not read: the rest waits in its buffer.
  short Wait(int fd, pc::Millis timeout);
  // Reads what the terminal has now, without waiting.
  void ReadReady();
  // The terminal has ended (end of file or an error on reading it).
  bool Gone() const { return gone_; }

  // The next key, a lone Esc given as one once its delay has passed.
  std::optional<pc::PcKey> Next();
  // How many decoded keys wait, and whether key is among them from the
  // from-th (0-based) on, a lone Esc counted once its delay has passed.
  std::size_t Queued() const { return decoder_.Queued(); }
  bool Holds(pc::PcKey key, std::size_t from);
  // Whether anything typed waits: a key decoded, or bytes held back by the Esc delay.
  bool Typed() const { return decoder_.Queued() > 0 || decoder_.Deadline().has_value(); }
  // When a key held back by the Esc delay will be given, if one is.
  std::optional<pc::Millis> Deadline() const { return decoder_.Deadline(); }

 private:
  void Read();

  int tty_ = -1;
  bool gone_ = false;
  pc::KeyDecoder decoder_;
};

// Waits ms milliseconds through wait(-1, timeout), each after a call of service.
void WaitFor(int ms, const std::function<void()>& service, const std::function<void(int fd, pc::Millis timeout)>& wait);

// Runs argv as platform::ChildProcess does and waits for it to end: at
// most 10 s (longer than any sound the speech program makes;
// NUCLEOPAD_CHILD_LIMIT_MS may only shorten it, for the tests), after which
// it and all it started are ended. Every wait is wait(fd, timeout), with the
// child's end as fd (or -1 and short timeouts where there is none), each
// after a call of service. With keepErrors, a failure's Why is the first
// line the program wrote on standard error, if it wrote one. With stopWhen,
// the program (and all it started) is ended as soon as that holds, after a
// service.
pc::ProgramRun RunToEnd(const std::vector<std::string>& argv, const std::function<void()>& service,
                        const std::function<void(int fd, pc::Millis timeout)>& wait, bool keepErrors = false,
                        const std::function<bool()>& stopWhen = {});

}  // namespace platform
