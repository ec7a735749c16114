// The sounds the speech server has made, kept so that a request alike is
// played at once, and the bases it makes ahead when it has time. They are
// made by espeak-ng's helper, which the store starts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "speech/protocol/messages.h"
#include "speech/synth/helper.h"

namespace speech::server {

// What a sound is kept by: the form, the character as spoken, the number or the words,
// the speed and the volume. Two requests share a sound when their keys are equal.
using SoundKey = std::tuple<std::string, int, int>;
SoundKey SoundKeyOf(const protocol::Speak& request);

class SoundStore {
 public:
  SoundStore() = default;
  SoundStore(const SoundStore&) = delete;
  SoundStore& operator=(const SoundStore&) = delete;

  // Waits for espeak-ng to have started; empty when it has, else why not.
  const std::string& Error() { return helper_.Error(); }
  int SampleRate() { return helper_.SampleRate(); }

  // The sound for the request, trimmed and at its volume: the one kept, else
  // made now and kept. Nothing when it could not be made; then it is made
  // anew when next asked. Past MostSoundBytes the store starts again.
  const std::vector<std::int16_t>* SoundOf(const protocol::Speak& request);

  // The four bases at a volume, speed and form just asked for, to be made
  // when there is time, so that the next base at them is played at once.
  void Ahead(int volume, int speed, protocol::SpokenForm form);
  bool AnyAhead() const { return !ahead_.empty(); }
  // Makes the next of them.
  void MakeAhead();

 private:
  synth::EspeakHelper helper_;
  std::map<SoundKey, std::vector<std::int16_t>> sounds_;
  std::size_t bytes_ = 0;
  std::deque<protocol::Speak> ahead_;
};

}  // namespace speech::server
