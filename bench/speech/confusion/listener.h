// The model listeners: each hears a sound and takes it for the character
// whose templates (the same words in the same kind and level of noise, other
// draws of it) are nearest. Two of different kinds, so that a figure that
// holds for one way of listening only shows itself:
// - Dtw: MFCC (25 ms frames every 10 ms, 26 mel bands from 100 to 8000 Hz,
//   13 coefficients), compared by dynamic time warping (Euclidean, steps
//   right, down and diagonal, the cost per step), the nearest template.
// - Nearest: the same 26 log mel energies, the sound stretched or squeezed to
//   FixedFrames frames, compared as one image (Euclidean), the nearest one.
// With Normalised, each takes away the sound's own mean (MFCC: cepstral mean
// normalisation; log mel: each band's mean), so that the loudness and colour
// of the whole sound, noise included, count for nothing.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "sounds.h"

namespace confusion {

enum class Listener : std::uint8_t { Dtw, Nearest };
inline constexpr std::array<Listener, 2> Listeners = {Listener::Dtw, Listener::Nearest};
inline constexpr std::array<const char*, 2> ListenerNames = {"MFCC+DTW", "log-mel NN"};

inline constexpr std::size_t Bands = 26;
inline constexpr std::size_t Coefficients = 13;
inline constexpr std::size_t FixedFrames = 24;

using Cepstrum = std::array<float, Coefficients>;

// What a listener keeps of a sound.
struct Heard {
  std::vector<Cepstrum> Mfcc;
  std::vector<float> Image;  // FixedFrames x Bands log energies
};

Heard Hear(const Samples& sound, bool normalised);

// How far apart two sounds are to the listener.
float Distance(Listener listener, const Heard& a, const Heard& b);

}  // namespace confusion
