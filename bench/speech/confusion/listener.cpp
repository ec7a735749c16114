// The listeners' features and distances.
#include "listener.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace confusion {

namespace {

// Fft halves its blocks down to pairs, so this must stay a power of two. It must also be at least
// FrameSize, since LogMels writes a whole frame into a buffer of this length and leaves the rest
// zero.
constexpr std::size_t FftSize = 1024;
constexpr std::size_t FrameSize = Rate * 25 / 1000;
constexpr std::size_t Hop = Rate / 100;

// In-place radix-2 transform. The first loop puts the elements in bit-reversed order, j being i
// with its bits reversed; the second merges blocks of 2, 4, 8 and so on up to n.
void Fft(std::vector<std::complex<float>>& a) {
  const std::size_t n = a.size();
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    // Adds one to j from the top bit down, the carry running towards the low bits. For n = 8, j
    // goes 4, 2, 6, 1 as i goes 1, 2, 3, 4.
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    // Each pair is met twice, so it is swapped on the first meeting alone; a second swap would
    // undo it.
    if (i < j) std::swap(a[i], a[j]);
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const float angle = -2.0F * std::numbers::pi_v<float> / static_cast<float>(len);
    const std::complex<float> step(std::cos(angle), std::sin(angle));
    for (std::size_t i = 0; i < n; i += len) {
      // The twiddle factor starts again at 1 in each block, which also keeps the rounding error of
      // the repeated products from running on into the next.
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

struct MelBank {
  std::array<std::vector<float>, Bands> Weights;  // over the FFT's bins
  std::array<float, FrameSize> Window{};
  MelBank() {
    auto mel = [](double hz) { return 2595.0 * std::log10(1.0 + hz / 700.0); };
    auto hz = [](double m) { return 700.0 * (std::pow(10.0, m / 2595.0) - 1.0); };
    const double low = mel(100.0), high = mel(8000.0);
    // Band b rises from edge b to its peak at edge b + 1 and falls to edge b + 2, so 26 bands need
    // 28 edges, evenly spaced in mel, and neighbours overlap by half.
    std::array<double, Bands + 2> edges{};
    for (std::size_t i = 0; i < edges.size(); ++i)
      edges[i] = hz(low + (high - low) * static_cast<double>(i) / (Bands + 1));
    for (std::size_t b = 0; b < Bands; ++b) {
      Weights[b].assign(FftSize / 2 + 1, 0.0F);
      for (std::size_t k = 0; k <= FftSize / 2; ++k) {
        const double f = static_cast<double>(k) * Rate / FftSize;
        if (f > edges[b] && f < edges[b + 2])
          Weights[b][k] = static_cast<float>(f <= edges[b + 1] ? (f - edges[b]) / (edges[b + 1] - edges[b])
                                                               : (edges[b + 2] - f) / (edges[b + 2] - edges[b + 1]));
      }
    }
    // A Hamming window: 0.08 at both ends and near 1 in the middle, to soften the cut edges of a
    // frame.
    for (std::size_t i = 0; i < FrameSize; ++i)
      Window[i] =
          static_cast<float>(0.54 - 0.46 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / (FrameSize - 1)));
  }
};

const MelBank& Bank() {
  static const MelBank bank;
  return bank;
}

using LogMel = std::array<float, Bands>;

// One row of log band energies for each hop. A tail shorter than a frame is dropped, and a sound
// shorter than one frame gives no rows at all, which Hear makes up for.
std::vector<LogMel> LogMels(const Samples& s) {
  const MelBank& bank = Bank();
  std::vector<LogMel> frames;
  std::vector<std::complex<float>> spectrum(FftSize);
  for (std::size_t at = 0; at + FrameSize <= s.size(); at += Hop) {
    // Fft left its result here on the last round, so the padding beyond FrameSize has to be
    // cleared again.
    std::fill(spectrum.begin(), spectrum.end(), 0.0F);
    for (std::size_t i = 0; i < FrameSize; ++i) {
      // Pre-emphasis reaches back one sample before the frame; the very first sample of the sound
      // has none before it and takes 0.
      const float previous = at + i > 0 ? s[at + i - 1] : 0.0F;
      spectrum[i] = (s[at + i] - 0.97F * previous) * bank.Window[i];
    }
    Fft(spectrum);
    LogMel logs{};
    for (std::size_t b = 0; b < Bands; ++b) {
      double e = 0;
      // The input is real, so the upper half of the spectrum mirrors the lower and bins 0 to
      // FftSize / 2 are enough.
      for (std::size_t k = 0; k <= FftSize / 2; ++k) e += bank.Weights[b][k] * std::norm(spectrum[k]);
      // The floor keeps digital silence finite: log(1e-10) is about -23, where log(0) would be
      // minus infinity and spoil the means and distances.
      logs[b] = static_cast<float>(std::log(std::max(e, 1e-10)));
    }
    frames.push_back(logs);
  }
  return frames;
}

template <std::size_t N>
void TakeMean(std::vector<std::array<float, N>>& frames) {
  std::array<double, N> mean{};
  for (const auto& f : frames)
    for (std::size_t i = 0; i < N; ++i) mean[i] += f[i] / static_cast<double>(frames.size());
  for (auto& f : frames)
    for (std::size_t i = 0; i < N; ++i) f[i] -= static_cast<float>(mean[i]);
}

// An unscaled cosine transform (DCT-II) across the bands. Coefficient 0 is the plain sum of the
// log energies, so it carries the overall level.
std::vector<Cepstrum> Cepstra(const std::vector<LogMel>& logs) {
  std::vector<Cepstrum> out;
  for (const LogMel& l : logs) {
    Cepstrum c{};
    for (std::size_t k = 0; k < Coefficients; ++k) {
      double sum = 0;
      for (std::size_t b = 0; b < Bands; ++b)
        sum += l[b] * std::cos(std::numbers::pi * static_cast<double>(k) * (static_cast<double>(b) + 0.5) / Bands);
      c[k] = static_cast<float>(sum);
    }
    out.push_back(c);
  }
  return out;
}

// The frames stretched or squeezed to FixedFrames, in a line.
std::vector<float> Image(const std::vector<LogMel>& logs) {
  std::vector<float> out;
  out.reserve(FixedFrames * Bands);
  for (std::size_t i = 0; i < FixedFrames; ++i) {
    // The first and last frames land on themselves and the rest are interpolated. With 47 frames,
    // i = 1 falls on 1 * 46 / 23 = 2; with 12 it falls on 11 / 23, about 0.48 of the way from
    // frame 0 to frame 1.
    const double at = logs.size() > 1 ? static_cast<double>(i) * static_cast<double>(logs.size() - 1) /
                                            static_cast<double>(FixedFrames - 1)
                                      : 0.0;
    const auto low = static_cast<std::size_t>(at);
    // Holds the upper neighbour at the last frame. There must be at least one frame, or the size
    // less one would wrap round.
    const std::size_t high = std::min(low + 1, logs.size() - 1);
    const auto part = static_cast<float>(at - static_cast<double>(low));
    for (std::size_t b = 0; b < Bands; ++b) out.push_back(logs[low][b] * (1 - part) + logs[high][b] * part);
  }
  return out;
}

// The cost of the cheapest alignment, per step of it.
float Dtw(const std::vector<Cepstrum>& a, const std::vector<Cepstrum>& b) {
  const std::size_t m = b.size();
  std::vector<float> previous(m + 1, INFINITY), current(m + 1, INFINITY);
  // The one free starting point: current[0] is infinite in each later row, so both sounds are
  // aligned from their first frames.
  previous[0] = 0;
  for (const Cepstrum& x : a) {
    current[0] = INFINITY;
    for (std::size_t j = 1; j <= m; ++j) {
      float d = 0;
      for (std::size_t c = 0; c < Coefficients; ++c) d += (x[c] - b[j - 1][c]) * (x[c] - b[j - 1][c]);
      current[j] = std::sqrt(d) + std::min({previous[j], current[j - 1], previous[j - 1]});
    }
    std::swap(previous, current);
  }
  // Divides by the two lengths together, not by the steps really taken, so long sounds don't seem
  // further apart for their length: 30 frames against 20 divide by 50.
  return previous[m] / static_cast<float>(a.size() + m);
}

}  // namespace

Heard Hear(const Samples& sound, bool normalised) {
  std::vector<LogMel> logs = LogMels(sound);
  // A sound too short for a frame is heard as one frame of zeros, because Image and Dtw both need
  // at least one.
  if (logs.empty()) logs.push_back({});
  if (normalised) TakeMean(logs);
  // The cepstra of mean-free log energies are themselves mean-free.
  return {Cepstra(logs), Image(logs)};
}

float Distance(Listener listener, const Heard& a, const Heard& b) {
  if (listener == Listener::Dtw) return Dtw(a.Mfcc, b.Mfcc);
  float sum = 0;
  // Both images hold FixedFrames * Bands values whatever the lengths of the sounds, so they can be
  // compared element by element.
  for (std::size_t i = 0; i < a.Image.size(); ++i) sum += (a.Image[i] - b.Image[i]) * (a.Image[i] - b.Image[i]);
  return std::sqrt(sum);
}

}  // namespace confusion
