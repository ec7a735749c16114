// What the confusion benchmark listens to: the characters as PLAYMODL says
// them in each spoken form (or as a trial form's words would be said), and
// the noise they are heard in, white or the babble of other talkers.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace confusion {

using Samples = std::vector<float>;

inline constexpr int Rate = 22050;
inline constexpr std::array<int, 3> Speeds = {25, 100, 200};
// Every character a user types in a sequence: the bases first, then U and
// N, the other IUPAC codes and the digits.
inline constexpr std::string_view Typed = "ACGTUNRYSWKMBDHV0123456789";
inline constexpr std::size_t BaseCount = 4;
inline constexpr std::size_t TypedCount = Typed.size();

std::size_t IndexOf(char c);  // its place in Typed

// A form's words: every typed character at every speed.
struct Form {
  std::string Name;
  std::array<std::array<Samples, TypedCount>, Speeds.size()> Words;
};

// The form as PLAYMODL says it (PLAYMODL_SAY), through its WAV file.
Form PlaymodlForm(const std::string& name);
Samples PlaymodlWord(const std::string& form, int speed, char c);

// A form read from a file of lines "X words" (espeak-ng's text, phonemes
// within [[ ]], as PLAYMODL's own forms are written); a character the file
// does not give is said as the fallback form says it. Exits when the file
// cannot be read or names a character twice.
Form TrialForm(const std::string& path, const Form& fallback);

// The text said as PLAYMODL says a form's words, in a fresh espeak-ng.
Samples SayText(const std::string& text, int speed);

// ---- noise

// Which draws: the trials and the templates they are held against come from
// different talkers, sentences and seeds; the development draws (for trying
// words) from sentences the reported figures never hear.
enum class Side : std::uint8_t { Templates, Trials };

struct Talker {
  std::string Voice;  // espeak-ng's, accent and variant: "en-us+m3"
  std::vector<std::string_view> Sentences;
};

// Seven talkers for each side, by the seed: the accents and the variants
// shuffled and split, so that no talker of one side is heard on the other.
std::array<std::vector<Talker>, 2> TalkersFor(std::uint64_t seed, bool development);

// The talkers, each brought to the same loudness, summed: BabbleSeconds of
// them, of power 1.
inline constexpr int BabbleSeconds = 20;
Samples Babble(const std::vector<Talker>& talkers);

double Power(const Samples& s);  // the mean of the squares

// A reproducible stream for one draw, from any number of keys.
std::uint64_t Mix(std::initializer_list<std::uint64_t> keys);

}  // namespace confusion
