// espeak-ng for the speech server: started once, in a process of its own that
// never speaks itself; each sound is made in a fork of it. espeak-ng carries
// state from one sound into the next, so a warm espeak-ng would make every
// letter a little differently each time; a fork of one that has never spoken
// makes it exactly as PLAYMODL speaking by itself, or to a WAV file, does.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/speechforms.h"

namespace playmodl {

class SpeechMaker {
 public:
  // Forks the process that starts espeak-ng; must be called while this
  // process has only one thread.
  SpeechMaker();
  ~SpeechMaker();
  SpeechMaker(const SpeechMaker&) = delete;
  SpeechMaker& operator=(const SpeechMaker&) = delete;

  // Waits for espeak-ng to have started; empty when it has, else why not.
  const std::string& Error();
  int SampleRate();
  // The character (or the number, when 0 or more) at the rate in the form,
  // as Speaker::Speak makes it in a fresh process; nothing when it could not
  // be made.
  std::optional<std::vector<std::int16_t>> Speak(
      std::uint8_t code, int rate, std::int32_t number = -1,
      platform::speech::SpokenForm form = platform::speech::SpokenForm::Letters);

 private:
  bool Started();
  int fd_ = -1;
  pid_t pid_ = -1;
  bool waited_ = false;
  std::string error_;
  int sampleRate_ = 0;
};

}  // namespace playmodl
