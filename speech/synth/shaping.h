// What happens to the synthesised samples on their way out: the speed and
// volume scales, the cut of the silence around the sound, and the WAV form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace playmodl {

// espeak-ng's rate in words a minute for a speed of 1 to 255: 25 is espeak-ng's
// own 175, 1 and 255 the slowest and fastest it speaks without artefacts, a
// straight line on either side of 25 so that every step is faster.
int EspeakRate(int speed);
inline constexpr int DefaultSpeed = 25;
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

// A mono 16-bit PCM WAV file of the samples.
std::vector<std::uint8_t> WavFile(std::span<const std::int16_t> samples, int sampleRate);

}  // namespace playmodl
