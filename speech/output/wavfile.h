// The WAV form, for PLAYMODL_WAV: the sound written to a file in place of
// a sound device.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace speech::output {

// A mono 16-bit PCM WAV file of the samples.
std::vector<std::uint8_t> WavFile(std::span<const std::int16_t> samples, int sampleRate);

}  // namespace speech::output
