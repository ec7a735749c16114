// A request to speak: what PLAYMODL's switches and PLAYMODL_SAY ask for, and
// what the speech server is asked to play.
#pragma once

#include <cstddef>
#include <cstdint>

#include "speech/protocol/forms.h"

namespace speech::protocol {

inline constexpr int MinVolume = 1;
inline constexpr int MaxVolume = 100;
inline constexpr int MinSpeed = 1;
inline constexpr int MaxSpeed = 255;
inline constexpr std::size_t MaxNumberDigits = 5;
// What --prepare makes the bases at unless told.
inline constexpr int DefaultVolume = 100;
inline constexpr int DefaultSpeed = 25;
inline constexpr std::int32_t MaxNumber = 99999;

struct Request {
  int Volume = 0;              // 1 to 100
  int Speed = 0;               // 1 to 255
  std::uint8_t Character = 0;  // a code page 437 byte
  std::int32_t Number = -1;    // 0 or more: a whole number, spoken as one, in place of the character
  SpokenForm Form = SpokenForm::Letters;  // from PLAYMODL_SAY, not the switches
};

}  // namespace speech::protocol
