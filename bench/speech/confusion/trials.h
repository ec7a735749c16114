// The trials: a word heard in noise, with noise alone before and after it,
// held against templates of every character of its set in the same kind and
// level of noise. The level is set once for a form and speed: the noise's
// power is the mean power of the form's four bases less the signal-to-noise
// ratio, and every character of the form is heard in that same noise, so
// that how loud the noise is never tells which word was said.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "listener.h"
#include "sounds.h"

namespace confusion {

enum class Noise : std::uint8_t { White, Babble };
inline constexpr std::array<const char*, 2> NoiseNames = {"white", "babble"};
inline constexpr std::array<int, 4> Levels = {10, 5, 0, -5};  // dB, signal to noise

// One seed's noise: the babble of each side's talkers.
struct Draws {
  std::uint64_t Seed = 0;
  bool Development = false;
  std::array<std::vector<Talker>, 2> Talkers;
  std::array<Samples, 2> Babble;  // [Side]
};
Draws MakeDraws(std::uint64_t seed, bool development);

// How a sound is made and heard.
struct Setup {
  int PadMs = 20;           // noise alone before and after the word
  bool Normalised = false;  // the listeners take away each sound's mean
  int Templates = 10;       // a character's templates, each with a draw of its own
};

double ReferencePower(const Form& form, std::size_t speed);  // the mean of the four bases'
double NoiseGain(const Form& form, std::size_t speed, int level);

// Noise of power 1 (over the whole babble; white: exactly), the draw's own.
Samples NoiseDraw(Noise noise, const Samples& babble, std::size_t length, std::uint64_t draw);
// The word, PadMs of noise alone either side, and the noise at the gain over all.
Samples HeardSound(const Samples& word, Noise noise, const Samples& babble, double gain, int padMs,
                   std::uint64_t draw);
// The gain of the noise in a sound, measured from its samples: what is
// left when the word is taken away, against the draw's noise.
double MeasuredGain(const Samples& sound, const Samples& word, Noise noise, const Samples& babble, int padMs,
                    std::uint64_t draw);

// A set of characters of a form at a speed, in a kind and level of noise,
// with one seed's draws: Trials of each character, each against every
// character's templates.
struct Cell {
  const Form* Of = nullptr;
  std::size_t Speed = 0;
  Noise Kind = Noise::Babble;
  int Level = 0;
  std::vector<std::size_t> Chars;  // places in Typed
  Setup How;
  const Draws* From = nullptr;
  int Trials = 0;  // of each character
  std::uint64_t Tag = 0;  // which experiment: its draws are its own

  struct Result {
    std::size_t Said = 0;  // a place in Chars
    // For each listener, the distance to the nearest template of each of Chars.
    std::array<std::vector<float>, Listeners.size()> Nearest;
  };
  std::vector<Result> Results;
};

// A trial's sound (Side::Trials) or a template's, of the character (a place
// in Typed): the word in its side's noise, at the form's level.
Samples SoundOf(const Cell& cell, Side side, std::size_t c, int index);

// The draw of a trial or template: the same for every form,
// so that forms are compared in the very same noise.
std::uint64_t DrawOf(const Cell& cell, Side side, std::size_t c, int index);

// Every cell, on a few threads (at most 4: the machine is shared).
void Run(std::vector<Cell>& cells);

// Which of the characters (places in Chars, of those in among) the result
// is taken for: the nearest.
std::size_t TakenFor(const Cell::Result& r, Listener listener, const std::vector<std::size_t>& among);

}  // namespace confusion
