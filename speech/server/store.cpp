// The sound store.
#include "speech/server/store.h"

#include <malloc.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "speech/protocol/limits.h"
#include "speech/synth/shaping.h"
#include "speech/synth/words.h"

namespace speech::server {

// The form's name, a blank, then the character's text, "#" and the number,
// or a quotation mark and the words.
SoundKey SoundKeyOf(const protocol::Speak& r) {
  // Words win over a number, and a number over the character, the same order in which espeak-ng's
  // side picks what to say. The marks keep the words "11" and the number 11 apart.
  return {std::string(protocol::FormName(r.Form)) + " " +
              (!r.Text.empty()    ? "\"" + r.Text
               : r.Number >= 0   ? "#" + std::to_string(r.Number)
                                 : synth::SpokenText(r.Character)),
          r.Speed, r.Volume};
}

const std::vector<std::int16_t>* SoundStore::SoundOf(const protocol::Speak& r) {
  SoundKey key = SoundKeyOf(r);
  auto it = sounds_.find(key);
  if (it != sounds_.end()) return &it->second;
  const std::optional<std::vector<std::int16_t>> samples =
      helper_.Speak(r.Character, synth::EspeakRate(r.Speed), r.Number, r.Form, r.Text);
  if (!samples) return nullptr;
  std::vector<std::int16_t> sound = synth::Shaped(*samples, helper_.SampleRate(), r.Volume);
  const std::size_t bytes = sound.size() * sizeof(std::int16_t);
  // Emptying comes before the insert, so the new sound is kept even if it alone passes the limit.
  // It invalidates pointers returned earlier; plain inserts into the map do not.
  if (bytes_ + bytes > protocol::MostSoundBytes) {
    sounds_.clear();
    bytes_ = 0;
    malloc_trim(0);  // the freed sounds are scattered through the heap
  }
  bytes_ += bytes;
  return &sounds_.emplace(std::move(key), std::move(sound)).first->second;
}

void SoundStore::Ahead(int volume, int speed, protocol::SpokenForm form) {
  for (char base : {'A', 'C', 'G', 'T'}) {
    const protocol::Speak r{volume, speed, static_cast<std::uint8_t>(base), -1, form};
    // Pump calls this for each job it takes up, so bases already made or already waiting are
    // skipped, or the queue would grow with repeated requests.
    if (!sounds_.contains(SoundKeyOf(r)) && std::find(ahead_.begin(), ahead_.end(), r) == ahead_.end())
      ahead_.push_back(r);
  }
}

void SoundStore::MakeAhead() {
  if (ahead_.empty()) return;
  const protocol::Speak r = ahead_.front();
  // Removed before it is made: a base that fails is not retried here, and Pump's loop over
  // AnyAhead comes to an end.
  ahead_.pop_front();
  SoundOf(r);
}

}  // namespace speech::server
