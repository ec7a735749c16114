// Making the sounds of the trials and templates, and hearing them.
#include "trials.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <random>
#include <thread>

namespace confusion {

namespace {

// Truncates to whole samples: 20 ms is 441, 50 ms is 1102 (from 1102.5). HeardSound and
// MeasuredGain both take the word's start from here, so they agree on it.
std::size_t PadSamples(int padMs) { return static_cast<std::size_t>(Rate) * static_cast<std::size_t>(padMs) / 1000; }

// Each character's templates, as the listeners hear them.
std::vector<std::vector<Heard>> Templates(const Cell& cell) {
  std::vector<std::vector<Heard>> templates(cell.Chars.size());
  for (std::size_t c = 0; c < cell.Chars.size(); ++c)
    for (int t = 0; t < cell.How.Templates; ++t)
      templates[c].push_back(Hear(SoundOf(cell, Side::Templates, cell.Chars[c], t), cell.How.Normalised));
  return templates;
}

// Makes the templates once, then holds each trial against them all. Nearest gets its distances in
// the order of Chars, which is what lets TakenFor read it by place in Chars.
void RunCell(Cell& cell) {
  const std::vector<std::vector<Heard>> templates = Templates(cell);
  cell.Results.clear();
  for (int trial = 0; trial < cell.Trials; ++trial) {
    for (std::size_t said = 0; said < cell.Chars.size(); ++said) {
      // said is a place in Chars, but SoundOf wants the place in Typed, hence the lookup.
      const Heard heard = Hear(SoundOf(cell, Side::Trials, cell.Chars[said], trial), cell.How.Normalised);
      Cell::Result r{said, {}};
      for (std::size_t l = 0; l < Listeners.size(); ++l) {
        for (const std::vector<Heard>& of : templates) {
          float nearest = INFINITY;
          for (const Heard& t : of) nearest = std::min(nearest, Distance(Listeners[l], heard, t));
          r.Nearest[l].push_back(nearest);
        }
      }
      cell.Results.push_back(std::move(r));
    }
  }
}

}  // namespace

Draws MakeDraws(std::uint64_t seed, bool development) {
  Draws d{seed, development, TalkersFor(seed, development), {}};
  // The index is Side's value, by which SoundOf picks its babble.
  for (std::size_t side = 0; side < 2; ++side) d.Babble[side] = Babble(d.Talkers[side]);
  return d;
}

double ReferencePower(const Form& form, std::size_t speed) {
  double sum = 0;
  for (std::size_t b = 0; b < BaseCount; ++b) sum += Power(form.Words[speed][b]);
  return sum / BaseCount;
}

double NoiseGain(const Form& form, std::size_t speed, int level) {
  // The square root turns a ratio of powers into a factor for samples: at 10 dB the noise has a
  // tenth of the reference power, so the gain is about 0.316 of its root.
  return std::sqrt(ReferencePower(form, speed) / std::pow(10.0, level / 10.0));
}

// The length never reaches the generator, so with one draw a shorter sound gets the beginning of a
// longer one's noise.
Samples NoiseDraw(Noise noise, const Samples& babble, std::size_t length, std::uint64_t draw) {
  std::mt19937_64 random(draw);
  Samples out(length);
  if (noise == Noise::White) {
    std::normal_distribution<float> normal(0.0F, 1.0F);
    for (float& v : out) v = normal(random);
  } else {
    // The babble must not be empty here. Reading runs on from its last sample to its first.
    const std::size_t start = std::uniform_int_distribution<std::size_t>(0, babble.size() - 1)(random);
    for (std::size_t i = 0; i < length; ++i) out[i] = babble[(start + i) % babble.size()];
  }
  return out;
}

Samples HeardSound(const Samples& word, Noise noise, const Samples& babble, double gain, int padMs,
                   std::uint64_t draw) {
  const std::size_t pad = PadSamples(padMs);
  Samples out = NoiseDraw(noise, babble, word.size() + 2 * pad, draw);
  for (float& v : out) v = static_cast<float>(v * gain);
  for (std::size_t i = 0; i < word.size(); ++i) out[pad + i] += word[i];
  return out;
}

// A least-squares fit: with the sound's own draw and pad, what is left is gain times unit. For
// unit {1, -2} and gain 0.5, left is {0.5, -1}, along 2.5, own 5, and the quotient 0.5.
double MeasuredGain(const Samples& sound, const Samples& word, Noise noise, const Samples& babble, int padMs,
                    std::uint64_t draw) {
  const std::size_t pad = PadSamples(padMs);
  const Samples unit = NoiseDraw(noise, babble, sound.size(), draw);
  double along = 0, own = 0;
  for (std::size_t i = 0; i < sound.size(); ++i) {
    // i >= pad must be tested first, as i - pad is unsigned and would wrap.
    const double left = sound[i] - (i >= pad && i - pad < word.size() ? word[i - pad] : 0.0F);
    along += left * unit[i];
    own += double{unit[i]} * unit[i];
  }
  return own > 0 ? along / own : 0.0;
}

Samples SoundOf(const Cell& cell, Side side, std::size_t c, int index) {
  return HeardSound(cell.Of->Words[cell.Speed][c], cell.Kind, cell.From->Babble[static_cast<std::size_t>(side)],
                    NoiseGain(*cell.Of, cell.Speed, cell.Level), cell.How.PadMs, DrawOf(cell, side, c, index));
}

// The 100 keeps negative levels positive before the cast: -5 becomes 95.
std::uint64_t DrawOf(const Cell& cell, Side side, std::size_t c, int index) {
  return Mix({cell.From->Seed, cell.From->Development ? 1U : 0U, cell.Tag, static_cast<std::uint64_t>(side),
              cell.Speed, static_cast<std::uint64_t>(cell.Kind), static_cast<std::uint64_t>(cell.Level + 100),
              static_cast<std::uint64_t>(cell.How.PadMs), c, static_cast<std::uint64_t>(index)});
}

void Run(std::vector<Cell>& cells) {
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> workers;
  // hardware_concurrency may return 0, which the clamp raises to one thread.
  const unsigned threads = std::clamp(std::thread::hardware_concurrency() / 3, 1U, 4U);
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      // The atomic counter gives each cell to one worker, which alone writes its Results. Draws
      // come from keys, so the order of work does not change them.
      for (std::size_t i = next++; i < cells.size(); i = next++) RunCell(cells[i]);
    });
  }
  for (std::thread& w : workers) w.join();
}

// among must not be empty. The strict comparison leaves a tie with the earlier entry: distances
// {3, 1, 1} over {0, 1, 2} give 1.
std::size_t TakenFor(const Cell::Result& r, Listener listener, const std::vector<std::size_t>& among) {
  const std::vector<float>& d = r.Nearest[static_cast<std::size_t>(listener)];
  std::size_t best = among.front();
  for (std::size_t c : among)
    if (d[c] < d[best]) best = c;
  return best;
}

}  // namespace confusion
