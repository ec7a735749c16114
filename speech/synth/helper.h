// espeak-ng for the speech server: started in a helper process of its own
// that never speaks itself; each sound is made in a fork of it. espeak-ng
// carries state from one sound into the next, so a warm espeak-ng would make
// every letter a little differently each time; a fork of one that has never
// spoken makes it exactly as PLAYMODL speaking by itself, or to a WAV file,
// does. Every wait on the helper has a limit; a helper that is lost (killed,
// or its fork killed while it spoke) is started again.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "speech/protocol/forms.h"

namespace speech::synth {

using protocol::SpokenForm;

class EspeakHelper {
 public:
  // Starts the helper: this program again (or the speech program named), in
  // its helper's part (HelperSwitch), with its end of a socket pair as
  // descriptor HelperFd.
  explicit EspeakHelper(std::string program = "/proc/self/exe");
  ~EspeakHelper();
  EspeakHelper(const EspeakHelper&) = delete;
  EspeakHelper& operator=(const EspeakHelper&) = delete;

  // Waits for espeak-ng to have started; empty when it has, else why not.
  const std::string& Error();
  int SampleRate();
  // The character (or the number, when 0 or more, or the words, when there
  // are any) at the rate in the form, as Espeak::Speak makes it in a fresh
  // process; nothing when it could not be made (no fork, no helper, or not
  // in time).
  std::optional<std::vector<std::int16_t>> Speak(std::uint8_t code, int rate, std::int32_t number = -1,
                                                 SpokenForm form = SpokenForm::Letters, const std::string& words = {});

  static constexpr const char* HelperSwitch = "--make-speech";
  static constexpr int HelperFd = 3;

 private:
  bool Launch();
  void Lose();  // ends the helper; the next request starts another
  bool Started();
  std::optional<std::vector<std::int16_t>> Ask(std::uint8_t code, int rate, std::int32_t number, SpokenForm form,
                                               const std::string& words, bool& lost);
  std::string program_;
  int fd_ = -1;
  pid_t pid_ = -1;
  bool waited_ = false;
  std::string error_;
  int sampleRate_ = 0;
};

// The helper's part: answers the requests on the socket until it closes.
[[noreturn]] void RunHelper(int fd);

}  // namespace speech::synth
