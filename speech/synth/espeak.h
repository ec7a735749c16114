// Speaking one character with espeak-ng, into samples held in memory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "speech/protocol/forms.h"

namespace playmodl {

// The text espeak-ng is given for a code page 437 byte: the character it stands
// for, in UTF-8, a capital letter made small so that it is never announced as
// "capital".
std::string SpokenText(std::uint8_t code);

using platform::speech::SpokenForm;

// The words a form says for a code page 437 byte in place of its name, as
// espeak-ng reads them (phonemes within [[ ]]); nothing where the form says
// the character by its name, as letters does every character.
std::optional<std::string_view> FormWords(std::uint8_t code, SpokenForm form);

// espeak-ng set up for synchronous synthesis into memory with the voice its own
// command speaks by default. espeak-ng is one per process, and so is this.
class Speaker {
 public:
  Speaker();
  ~Speaker();
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

  // Empty when ready, else why espeak-ng could not start.
  const std::string& Error() const { return error_; }
  int SampleRate() const { return sampleRate_; }

  // The character spoken by its name at the rate in words a minute, silence
  // and all, or by the form's words for it. A character espeak-ng has no
  // name for is spoken as "symbol" and its Unicode digits, the way espeak-ng
  // speaks other unnamed symbols. With a number of 0 or more, that number is
  // spoken ("eleven") instead, in every form.
  std::vector<std::int16_t> Speak(std::uint8_t code, int rate, std::int32_t number = -1,
                                  SpokenForm form = SpokenForm::Letters);

 private:
  std::string error_;
  bool started_ = false;
  int sampleRate_ = 0;
};

}  // namespace playmodl
