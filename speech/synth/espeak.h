// espeak-ng in this process: one character (or a whole number, or a short
// text) spoken into samples held in memory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "speech/protocol/forms.h"

namespace speech::synth {

using protocol::SpokenForm;

// espeak-ng's rate for every voice but MBROLA's, known before it starts so
// that the sound device opens while it does.
inline constexpr int ExpectedSampleRate = 22050;

// espeak-ng set up for synchronous synthesis into memory with the voice its own
// command speaks by default. espeak-ng is one per process, and so is this.
class Espeak {
 public:
  Espeak();
  ~Espeak();
  Espeak(const Espeak&) = delete;
  Espeak& operator=(const Espeak&) = delete;

  // Empty when ready, else why espeak-ng could not start.
  const std::string& Error() const { return error_; }
  int SampleRate() const { return sampleRate_; }

  // The character spoken by its name at the rate in words a minute, silence
  // and all, or by the form's words for it. A character espeak-ng has no
  // name for is spoken as "symbol" and its Unicode digits, the way espeak-ng
  // speaks other unnamed symbols. With a number of 0 or more, that number is
  // spoken ("eleven") instead, in every form; with words, they are said,
  // in every form.
  std::vector<std::int16_t> Speak(std::uint8_t code, int rate, std::int32_t number = -1,
                                  SpokenForm form = SpokenForm::Letters, std::string_view words = {});

 private:
  std::string error_;
  bool started_ = false;
  int sampleRate_ = 0;
};

}  // namespace speech::synth
