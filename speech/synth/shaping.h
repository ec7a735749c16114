// What happens to the synthesised samples before they are played: the speed
// and volume scales and the cut of the silence around the sound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace speech::synth {

// espeak-ng's rate in words a minute for a speed of 1 to 255: 25 is espeak-ng's
// own 175, 1 and 255 the slowest and fastest it speaks without artefacts, a
// straight line on either side of 25 so that every step is faster.
int EspeakRate(int speed);
inline constexpr int SlowestRate = 80;
inline constexpr int NormalRate = 175;
inline constexpr int FastestRate = 449;

// The factor the samples are scaled by for a volume of 1 to 100: 100 leaves
// espeak-ng's loudness as it is, each step down is the same number of
// decibels, so every volume is louder than the one below and 1 is still heard.
double VolumeGain(int volume);
inline constexpr double VolumeRangeDb = 30.0;

// Anything quieter than this is taken as silence when the sound is cut.
inline constexpr int SilenceLevel = 64;
// Kept on either side of the sound: enough for the softest edge of a
// consonant, little enough that nothing waits on silence.
inline constexpr int EdgeMs = 1;

struct SampleRange {
  std::size_t Begin = 0;
  std::size_t End = 0;  // one past the last; Begin == End for nothing audible
};

// The part of the samples worth playing: from EdgeMs before the first sample
// above SilenceLevel to EdgeMs after the last.
SampleRange AudibleRange(std::span<const std::int16_t> samples, int sampleRate);

void ApplyGain(std::span<std::int16_t> samples, double gain);

// The sound as it is played at the volume: the audible range of the samples,
// scaled by VolumeGain.
std::vector<std::int16_t> Shaped(std::span<const std::int16_t> samples, int sampleRate, int volume);

}  // namespace speech::synth
