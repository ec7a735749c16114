// How often each spoken form's bases are taken for one another in noise.
// PLAYMODL renders A, C, G and T in each form at three speeds (PLAYMODL_WAV);
// each trial adds white noise or babble (several espeak-ng voices reading
// other text, summed) at a signal-to-noise ratio, and is classified as the
// base whose renderings, with the same kind and level of noise but other
// noise seeds, are nearest by MFCC + DTW. Prints the error per form, speed,
// noise and level, the main confusions and each form's length.
//   confusion_bench [trials a cell]        200 unless given
#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <numbers>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "child.h"

namespace {

using namespace playmodl_test;
using Samples = std::vector<float>;

constexpr int Rate = 22050;
// "letters" has to stay first: PrintLengths and PrintAgainstLetters divide by entry 0, and
// PrintLookAlikes names its forms by index.
constexpr std::array<const char*, 3> Forms = {"letters", "clear", "nato"};
constexpr std::array<int, 3> Speeds = {25, 100, 200};
constexpr std::array<char, 4> Bases = {'A', 'C', 'G', 'T'};
// PrintTable's heading spells these levels out in this order, and PrintLookAlikes picks 0 dB by
// its index 2, so a change here has to be carried to both.
constexpr std::array<int, 4> Levels = {10, 5, 0, -5};  // dB, signal to noise
// Noisy takes index 0 as white noise and anything else as babble.
constexpr std::array<const char*, 2> Noises = {"white", "babble"};
constexpr int PadMs = 20;           // noise alone before and after the word
constexpr int TemplatesABase = 10;  // renderings with other noise seeds each trial is held against

// ---- the words, as PLAYMODL says them

Samples Render(const char* form, int speed, char base) {
  TempDir dir;
  const std::string wav = (dir.Path() / "base.wav").string();
  const Outcome out = RunProgram({PLAYMODL_PATH, "/V100", "/R" + std::to_string(speed), "/S", std::string(1, base)},
                                 {{"PLAYMODL_WAV", wav}, {"PLAYMODL_SAY", std::string(form)}});
  const std::optional<Wav> w = ReadWav(wav);
  // A missing sound ends the whole run, as the tables need every word. Another sample rate is
  // refused too, because the frame sizes and the mel bands are computed for Rate.
  if (out.ExitCode != 0 || !w || w->SampleRate != Rate) {
    std::fprintf(stderr, "confusion_bench: PLAYMODL made no sound for %c in %s: %s", base, form, out.Stderr.c_str());
    std::exit(1);
  }
  // The samples keep their scale; Noisy sets the noise against the word's own power, so no
  // normalising is needed.
  return Samples(w->Samples.begin(), w->Samples.end());
}

// ---- babble: espeak-ng's voices reading other text at once

std::vector<std::int16_t>* collecting = nullptr;

// Called by espeak-ng with each piece of sound, and with a null wav at the end. Returning 0 lets
// the synthesis go on. The pointer collecting must be set before espeak_Synth is called.
int Collect(short* wav, int count, espeak_EVENT*) {
  if (wav != nullptr && count > 0) collecting->insert(collecting->end(), wav, wav + count);
  return 0;
}

struct Talker {
  const char* Voice;
  const char* Text;
};

constexpr std::array<Talker, 6> Talkers = {{
    {"en-us", "The morning train was late again, so we walked along the river and talked about the harvest."},
    {"en-gb-x-rp", "Please put the heavy boxes near the window before the rain comes in this evening."},
    {"en-gb-scotland",
     "Our neighbour bought a small boat last summer and sails it every weekend when the wind is right."},
    {"en+f2", "Nobody remembered where the old key was hidden, although everyone had seen it many times."},
    {"en-us+m3", "The library opens at nine, but the reading room stays closed until the painters have finished."},
    {"en-029", "Bring some bread, a little cheese and the green apples from the market on your way home."},
}};

// Scales the samples to an RMS of 1, so that 3, -3 becomes 1, -1. Empty or silent input is left as
// it is, which avoids a division by zero.
void Normalise(Samples& s) {
  double sum = 0;
  for (float v : s) sum += double{v} * v;
  const double rms = std::sqrt(sum / static_cast<double>(std::max<std::size_t>(1, s.size())));
  if (rms > 0)
    for (float& v : s) v = static_cast<float>(v / rms);
}

// Twenty seconds of the six talkers, each at its own loudness made equal, summed.
Samples Babble() {
  const std::size_t length = 20 * static_cast<std::size_t>(Rate);
  Samples sum(length, 0.0F);
  // espeak_Initialize returns the sample rate, or a negative value on failure, so this one test
  // catches both.
  if (espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0) != Rate) {
    std::fputs("confusion_bench: espeak-ng does not speak at 22050 Hz here\n", stderr);
    std::exit(1);
  }
  espeak_SetSynthCallback(Collect);
  std::size_t offset = 0;
  for (const Talker& t : Talkers) {
    if (espeak_SetVoiceByName(t.Voice) != EE_OK) {
      std::fprintf(stderr, "confusion_bench: no espeak-ng voice %s; en instead\n", t.Voice);
      espeak_SetVoiceByName("en");
    }
    // In synchronous mode espeak_Synth returns only after the callback has had all the sound, so
    // this local vector is complete when it is copied below.
    std::vector<std::int16_t> said;
    collecting = &said;
    espeak_Synth(t.Text, std::strlen(t.Text) + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8 | espeakENDPAUSE, nullptr,
                 nullptr);
    Samples voice(said.begin(), said.end());
    Normalise(voice);
    // The step is 441,000 / 6 = 73,500 samples, about 3.3 seconds more for each talker.
    offset += length / Talkers.size();  // each starts elsewhere in its text
    // A text shorter than twenty seconds starts over through the modulo. A voice that gave no
    // sound is skipped, as its size would be a zero divisor.
    for (std::size_t i = 0; i < length && !voice.empty(); ++i) sum[i] += voice[(i + offset) % voice.size()];
  }
  collecting = nullptr;
  espeak_Terminate();
  // The sum of six voices is louder than one, so it is brought back to RMS 1, the level Noisy's
  // gain expects of both kinds of noise.
  Normalise(sum);
  return sum;
}

// ---- a trial: the word with noise around and over it

double Power(const Samples& s) {
  double sum = 0;
  for (float v : s) sum += double{v} * v;
  return sum / static_cast<double>(s.size());
}

// Returns the word with PadMs of room on each side and noise over the whole length. The seed alone
// decides which noise is drawn, so a run can be repeated exactly.
Samples Noisy(const Samples& word, int noise, int level, std::uint32_t seed, const Samples& babble) {
  const std::size_t pad = static_cast<std::size_t>(Rate) * PadMs / 1000;
  Samples out(word.size() + 2 * pad, 0.0F);
  std::copy(word.begin(), word.end(), out.begin() + static_cast<std::ptrdiff_t>(pad));
  // The word's power is taken without the padding, which would lower it. At 10 dB the noise has a
  // tenth of the word's power, a gain of 0.316 times its RMS; at -5 dB it has 3.16 times the
  // power, a gain of 1.78 times.
  const double gain = std::sqrt(Power(word) / std::pow(10.0, level / 10.0));  // noise of RMS 1 scaled
  std::mt19937 random(seed);
  if (noise == 0) {
    std::normal_distribution<float> normal(0.0F, 1.0F);
    for (float& v : out) v += static_cast<float>(gain * normal(random));
  } else {
    // Each seed picks a place in the shared babble, and reading wraps round at its end.
    const std::size_t start = std::uniform_int_distribution<std::size_t>(0, babble.size() - 1)(random);
    for (std::size_t i = 0; i < out.size(); ++i)
      out[i] += static_cast<float>(gain * babble[(start + i) % babble.size()]);
  }
  return out;
}

// ---- MFCC: 25 ms frames every 10 ms, 26 mel bands, 13 coefficients

constexpr std::size_t FftSize = 1024;
// 551 samples, which must not exceed FftSize; the rest of the FFT's input stays zero.
constexpr std::size_t FrameSize = Rate * 25 / 1000;
// 220 samples, so successive frames overlap by 331.
constexpr std::size_t Hop = Rate / 100;
constexpr std::size_t Bands = 26;
constexpr std::size_t Coefficients = 13;
using Frame = std::array<float, Coefficients>;

// Transforms a in place by the radix-2 method, first reordering and then combining. The size must
// be a power of two, as both halves of the work rely on halving it.
void Fft(std::vector<std::complex<float>>& a) {
  const std::size_t n = a.size();
  // Here j counts along with i but with its bits reversed. Swapping only when i < j moves each
  // pair once; a second swap would undo it. With n = 8, entry 1 (001) trades with 4 (100) and 3
  // with 6, while 0, 2, 5 and 7 stay.
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  // Each pass joins neighbouring transforms of len / 2 points into one of len, until a single one
  // covers the array. The factor w turns by one step for each k.
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const float angle = -2.0F * std::numbers::pi_v<float> / static_cast<float>(len);
    const std::complex<float> step(std::cos(angle), std::sin(angle));
    for (std::size_t i = 0; i < n; i += len) {
      std::complex<float> w(1.0F, 0.0F);
      for (std::size_t k = 0; k < len / 2; ++k) {
        const std::complex<float> u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        w *= step;
      }
    }
  }
}

// The tables Mfcc needs, computed once. They are only read after construction, so the worker
// threads share one bank without a lock.
struct MelBank {
  std::array<std::vector<float>, Bands> Weights;  // over the FFT's bins
  std::array<float, FrameSize> Window{};
  MelBank() {
    auto mel = [](double hz) { return 2595.0 * std::log10(1.0 + hz / 700.0); };
    auto hz = [](double m) { return 700.0 * (std::pow(10.0, m / 2595.0) - 1.0); };
    const double low = mel(100.0), high = mel(8000.0);
    // 28 edges evenly spaced in mel from 100 to 8000 Hz serve 26 bands: band b rises from edge b
    // to its peak at b + 1 and falls to zero at b + 2. Neighbouring bands therefore overlap by
    // half, and the bands widen in Hz as they go up.
    std::array<double, Bands + 2> edges{};
    for (std::size_t i = 0; i < edges.size(); ++i)
      edges[i] = hz(low + (high - low) * static_cast<double>(i) / (Bands + 1));
    for (std::size_t b = 0; b < Bands; ++b) {
      Weights[b].assign(FftSize / 2 + 1, 0.0F);
      for (std::size_t k = 0; k <= FftSize / 2; ++k) {
        // Bins lie 22050 / 1024, about 21.5 Hz, apart, so bin 10 stands for about 215 Hz.
        const double f = static_cast<double>(k) * Rate / FftSize;
        if (f > edges[b] && f < edges[b + 2])
          Weights[b][k] = static_cast<float>(f <= edges[b + 1] ? (f - edges[b]) / (edges[b + 1] - edges[b])
                                                               : (edges[b + 2] - f) / (edges[b + 2] - edges[b + 1]));
      }
    }
    // A Hamming window: 0.08 at both ends and 1 in the middle, to soften the cut edges of a frame.
    for (std::size_t i = 0; i < FrameSize; ++i)
      Window[i] =
          static_cast<float>(0.54 - 0.46 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / (FrameSize - 1)));
  }
};

// Turns samples into one Frame per hop: windowed spectrum, band energies, their logarithms, then a
// cosine transform. Only whole frames are taken, so a shorter tail is dropped and a signal under
// 551 samples gives no frames.
std::vector<Frame> Mfcc(const Samples& s, const MelBank& bank) {
  std::vector<Frame> frames;
  std::vector<std::complex<float>> spectrum(FftSize);
  for (std::size_t at = 0; at + FrameSize <= s.size(); at += Hop) {
    // Fft overwrote the buffer with the last frame's spectrum, and the loop below fills only the
    // first FrameSize entries, so the rest must be cleared each time.
    std::fill(spectrum.begin(), spectrum.end(), 0.0F);
    for (std::size_t i = 0; i < FrameSize; ++i) {
      // Taking away most of the previous sample lifts the high frequencies. The very first sample
      // has none before it and uses 0.
      const float previous = at + i > 0 ? s[at + i - 1] : 0.0F;
      spectrum[i] = (s[at + i] - 0.97F * previous) * bank.Window[i];
    }
    Fft(spectrum);
    std::array<float, Bands> logs{};
    for (std::size_t b = 0; b < Bands; ++b) {
      double e = 0;
      for (std::size_t k = 0; k <= FftSize / 2; ++k) e += bank.Weights[b][k] * std::norm(spectrum[k]);
      // The floor keeps the logarithm finite for a band with no energy.
      logs[b] = static_cast<float>(std::log(std::max(e, 1e-10)));
    }
    Frame f{};
    // For c = 0 every cosine is 1, so the first coefficient is the plain sum of the logs. Overall
    // loudness thus counts in Dtw's distance along with the spectrum's shape.
    for (std::size_t c = 0; c < Coefficients; ++c) {
      double sum = 0;
      for (std::size_t b = 0; b < Bands; ++b)
        sum += logs[b] * std::cos(std::numbers::pi * static_cast<double>(c) * (static_cast<double>(b) + 0.5) / Bands);
      f[c] = static_cast<float>(sum);
    }
    frames.push_back(f);
  }
  return frames;
}

// The cost of the cheapest alignment, per step of it.
float Dtw(const std::vector<Frame>& a, const std::vector<Frame>& b) {
  const std::size_t m = b.size();
  // Two rows are enough: previous[j] is the least cost of aligning the frames of a handled so far
  // with the first j of b. The infinite borders force an alignment to start at the first frame of
  // both.
  std::vector<float> previous(m + 1, INFINITY), current(m + 1, INFINITY);
  previous[0] = 0;
  for (const Frame& x : a) {
    current[0] = INFINITY;
    for (std::size_t j = 1; j <= m; ++j) {
      float d = 0;
      for (std::size_t c = 0; c < Coefficients; ++c) d += (x[c] - b[j - 1][c]) * (x[c] - b[j - 1][c]);
      // The three ways to arrive are a step in a alone, in b alone, or in both; the frames'
      // Euclidean distance is paid each time.
      current[j] = std::sqrt(d) + std::min({previous[j], current[j - 1], previous[j - 1]});
    }
    std::swap(previous, current);
  }
  // Dividing by both lengths together keeps long renderings from losing merely by having more
  // frames: a cost of 160 for 30 frames against 50 gives 2. If just one side is empty the result
  // is infinite, which RunCell never takes as nearest.
  return previous[m] / static_cast<float>(a.size() + m);
}

// ---- the cells: a form, a speed, a noise and a level

struct Cell {
  // Indices into Forms, Speeds, Noises and Levels, not the values themselves.
  std::size_t Form, Speed, Noise, Level;
  std::array<std::array<int, 4>, 4> Taken{};  // [said][taken for]
  int Errors = 0;
};

// Trials of the words (the first n of them), each taken for the nearest.
void RunCell(Cell& cell, std::size_t index, int trials, const std::array<Samples, 4>& words, const Samples& babble,
             const MelBank& bank, std::size_t n = Bases.size()) {
  const int noise = static_cast<int>(cell.Noise), level = Levels[cell.Level];
  // Each cell gets its own stretch of seeds. Trials count up from its start and templates from
  // 900,000 above it, so with fewer than 900,000 trials none shares a seed with a template of its
  // cell.
  const auto seedBase = static_cast<std::uint32_t>(index * 1000003U);
  std::array<std::vector<std::vector<Frame>>, 4> templates;
  for (std::size_t b = 0; b < n; ++b) {
    for (int t = 0; t < TemplatesABase; ++t)
      templates[b].push_back(Mfcc(
          Noisy(words[b], noise, level, seedBase + 900000U + static_cast<std::uint32_t>(b * 100 + t), babble), bank));
  }
  for (int trial = 0; trial < trials; ++trial) {
    // The words take turns, so 200 trials of four words make 50 of each.
    const std::size_t said = static_cast<std::size_t>(trial) % n;
    const std::vector<Frame> heard = Mfcc(Noisy(words[said], noise, level, seedBase + trial, babble), bank);
    std::size_t best = 0;
    float nearest = INFINITY;
    for (std::size_t b = 0; b < n; ++b) {
      for (const auto& t : templates[b]) {
        const float d = Dtw(heard, t);
        // A tie stays with the earlier base, as only a smaller distance replaces it.
        if (d < nearest) {
          nearest = d;
          best = b;
        }
      }
    }
    ++cell.Taken[said][best];
    if (best != said) ++cell.Errors;
  }
}

double Percent(int part, int whole) { return whole > 0 ? 100.0 * part / whole : 0.0; }

// The renderings: [form][speed][base].
using Words = std::array<std::array<std::array<Samples, 4>, Speeds.size()>, Forms.size()>;

// 3 speeds, 2 noises and 4 levels make 24 cells a form, or 4,800 trials at 200 a cell.
int TrialsAForm(int trials) { return trials * static_cast<int>(Speeds.size() * Noises.size() * Levels.size()); }

void PrintTable(const std::vector<Cell>& cells, int trials) {
  std::printf("\nBases taken for another, %% (%d trials a cell; noise-matched MFCC + DTW, %d renderings a base):\n\n",
              trials, TemplatesABase);
  std::printf("| form | speed | noise | 10 dB | 5 dB | 0 dB | -5 dB |\n|---|---|---|---|---|---|---|\n");
  // Each table row is a run of four neighbouring cells that differ only in level. This rests on
  // RunCells making level the innermost loop.
  for (std::size_t i = 0; i < cells.size(); i += Levels.size()) {
    const Cell& c = cells[i];
    std::printf("| %s | %d | %s |", Forms[c.Form], Speeds[c.Speed], Noises[c.Noise]);
    for (std::size_t l = 0; l < Levels.size(); ++l) std::printf(" %.1f |", Percent(cells[i + l].Errors, trials));
    std::printf("\n");
  }
  std::printf("\nPooled over every speed, noise and level:");
  std::array<int, Forms.size()> pooled{};
  for (const Cell& c : cells) pooled[c.Form] += c.Errors;
  for (std::size_t f = 0; f < Forms.size(); ++f)
    std::printf(" %s %.1f%%", Forms[f], Percent(pooled[f], TrialsAForm(trials)));
  std::printf("\n");
}

void PrintConfusions(const std::vector<Cell>& cells, int trials) {
  std::printf("\nMain confusions (pooled; share of the base's trials):\n");
  for (std::size_t f = 0; f < Forms.size(); ++f) {
    std::array<std::array<int, 4>, 4> taken{};
    for (const Cell& c : cells)
      if (c.Form == f)
        for (std::size_t a = 0; a < 4; ++a)
          for (std::size_t b = 0; b < 4; ++b) taken[a][b] += c.Taken[a][b];
    std::vector<std::pair<int, std::string>> pairs;
    for (std::size_t a = 0; a < 4; ++a)
      for (std::size_t b = 0; b < 4; ++b)
        if (a != b) pairs.push_back({taken[a][b], std::string(1, Bases[a]) + " as " + Bases[b]});
    // Sorting through reverse iterators puts the largest counts first, so the first four pairs are
    // the main confusions.
    std::sort(pairs.rbegin(), pairs.rend());
    std::printf("  %s:", Forms[f]);
    // A quarter of the form's trials belongs to each base: 1,200 at 200 a cell.
    for (std::size_t i = 0; i < 4; ++i)
      std::printf(" %s %.1f%%", pairs[i].second.c_str(), Percent(pairs[i].first, TrialsAForm(trials) / 4));
    std::printf("\n");
  }
}

void PrintLengths(const Words& words) {
  std::printf("\nLength (ms, the mean of A, C, G and T; against letters):\n");
  std::array<double, Speeds.size()> lettersMs{};
  for (std::size_t f = 0; f < Forms.size(); ++f) {
    std::printf("  %-8s", Forms[f]);
    for (std::size_t s = 0; s < Speeds.size(); ++s) {
      double ms = 0;
      for (const Samples& w : words[f][s]) ms += 1000.0 * static_cast<double>(w.size()) / Rate / Bases.size();
      // Letters come first in the loop, so their length is stored before any form is divided by
      // it, and their own ratio prints as 1.00.
      if (f == 0) lettersMs[s] = ms;
      std::printf("  speed %d: %.0f (%.2f)", Speeds[s], ms, ms / lettersMs[s]);
    }
    std::printf("\n");
  }
}

void PrintAgainstLetters(const std::vector<Cell>& cells, int trials) {
  std::printf("\nBabble at 0 dB, against letters (the aim for clear: at most 0.2):\n");
  for (std::size_t s = 0; s < Speeds.size(); ++s) {
    std::array<int, Forms.size()> errors{};
    // Just one cell for each form passes this test, so its errors are assigned, not summed.
    for (const Cell& c : cells)
      if (c.Speed == s && c.Noise == 1 && Levels[c.Level] == 0) errors[c.Form] = c.Errors;
    std::printf("  speed %d:", Speeds[s]);
    for (std::size_t f = 0; f < Forms.size(); ++f) {
      std::printf(" %s %.1f%%", Forms[f], Percent(errors[f], trials));
      // When letters had no errors there is nothing to divide by, and 0.00 is printed.
      if (f > 0) std::printf(" (%.2f)", errors[0] > 0 ? static_cast<double>(errors[f]) / errors[0] : 0.0);
    }
    std::printf("\n");
  }
}

// A base must not be taken for another character of the same form either:
// each against the one most like it, alone, in babble at 0 dB at speed 25.
void PrintLookAlikes(const Words& words, std::size_t firstCell, int trials, const Samples& babble,
                     const MelBank& bank) {
  struct LookAlike {
    std::size_t Form;
    char Base, Other;
  };
  constexpr std::array<LookAlike, 4> lookAlikes = {{{1, 'A', 'R'}, {1, 'T', '2'}, {0, 'T', '2'}, {0, 'A', 'K'}}};
  std::printf(
      "\nEach base against the character most like it in its form, babble at 0 dB, speed 25\n"
      "(%% of the trials of the two taken for the other):\n");
  for (std::size_t i = 0; i < lookAlikes.size(); ++i) {
    const LookAlike& p = lookAlikes[i];
    const auto base = static_cast<std::size_t>(std::find(Bases.begin(), Bases.end(), p.Base) - Bases.begin());
    // The base's rendering is reused from speed index 0 and the other character is rendered now.
    // The two empty places are never touched, because RunCell is told to use only the first 2
    // words.
    const std::array<Samples, 4> two = {words[p.Form][0][base], Render(Forms[p.Form], Speeds[0], p.Other), {}, {}};
    // Speed 0, noise 1 and level 2 are the indices of 25, babble and 0 dB.
    Cell cell{p.Form, 0, 1, 2};
    // Numbering goes on after the grid's 72 cells, at 72 to 75, so these runs get seed bases no
    // grid cell has used.
    RunCell(cell, firstCell + i, trials, two, babble, bank, 2);
    std::printf("  %s: %c against %c %.1f%%\n", Forms[p.Form], p.Base, p.Other, Percent(cell.Errors, trials));
  }
}

// Every cell, on a few threads of this machine (shared with others: a third of it, at most 4).
std::vector<Cell> RunCells(const Words& words, int trials, const Samples& babble, const MelBank& bank) {
  std::vector<Cell> cells;
  for (std::size_t f = 0; f < Forms.size(); ++f)
    for (std::size_t s = 0; s < Speeds.size(); ++s)
      for (std::size_t n = 0; n < Noises.size(); ++n)
        for (std::size_t l = 0; l < Levels.size(); ++l) cells.push_back(Cell{f, s, n, l});
  // Fetching and raising the counter is one atomic step, so each cell goes to exactly one worker.
  // The vector is complete before the threads start, and a worker writes only to its own cell.
  // Seeds come from the cell's index, so the results don't depend on which thread ran it.
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> workers;
  // hardware_concurrency may return 0 when the count is unknown, and the clamp then still gives
  // one thread; 6 processors give 2, and 12 or more give 4.
  const unsigned threads = std::clamp(std::thread::hardware_concurrency() / 3, 1U, 4U);
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      for (std::size_t i = next++; i < cells.size(); i = next++)
        RunCell(cells[i], i, trials, words[cells[i].Form][cells[i].Speed], babble, bank);
    });
  }
  for (std::thread& w : workers) w.join();
  return cells;
}

}  // namespace

int main(int argc, char** argv) {
  // At least 4 trials, so that every base is said once in each cell; an argument that is no number
  // reads as 0 and becomes 4 as well.
  const int trials = argc > 1 ? std::max(4, std::atoi(argv[1])) : 200;
  std::printf("Rendering A, C, G and T in %zu forms at %zu speeds, and the babble...\n", Forms.size(), Speeds.size());
  Words words;
  for (std::size_t f = 0; f < Forms.size(); ++f)
    for (std::size_t s = 0; s < Speeds.size(); ++s)
      for (std::size_t b = 0; b < Bases.size(); ++b) words[f][s][b] = Render(Forms[f], Speeds[s], Bases[b]);
  // Made once, before any worker starts, since Collect writes through a global pointer. From here
  // on the words, babble and bank are only read.
  const Samples babble = Babble();
  const MelBank bank;
  const std::vector<Cell> cells = RunCells(words, trials, babble, bank);
  PrintTable(cells, trials);
  PrintConfusions(cells, trials);
  PrintLengths(words);
  PrintAgainstLetters(cells, trials);
  PrintLookAlikes(words, cells.size(), trials, babble, bank);
  return 0;
}
