// The speed and volume scales and the silence cut.
#include "speech/synth/shaping.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "speech/protocol/messages.h"

namespace speech::synth {

int EspeakRate(int speed) {
  using protocol::DefaultSpeed;
  speed = std::clamp(speed, protocol::MinSpeed, protocol::MaxSpeed);
  if (speed <= DefaultSpeed) {
    // Multiplying before dividing keeps the fraction until the end: speed 13 gives 80 + 12 * 95 /
    // 24 = 127.
    return SlowestRate + (speed - 1) * (NormalRate - SlowestRate) / (DefaultSpeed - 1);
  }
  // The slope is 274 / 230, just above one, so even rounded down each step gains at least one word
  // a minute.
  return NormalRate + (speed - DefaultSpeed) * (FastestRate - NormalRate) / (protocol::MaxSpeed - DefaultSpeed);
}

double VolumeGain(int volume) {
  volume = std::clamp(volume, 1, 100);
  // 99 steps share the 30 dB: volume 100 gives 0 dB and a gain of exactly 1.0, volume 1 gives -30
  // dB, about 0.032.
  const double db = -VolumeRangeDb * (100 - volume) / 99.0;
  return std::pow(10.0, db / 20.0);
}

SampleRange AudibleRange(std::span<const std::int16_t> samples, int sampleRate) {
  auto loud = [](std::int16_t s) { return std::abs(static_cast<int>(s)) > SilenceLevel; };
  const auto first = std::find_if(samples.begin(), samples.end(), loud);
  if (first == samples.end()) return {};
  // Cannot fail, as a loud sample was found from the front.
  const auto last = std::find_if(samples.rbegin(), samples.rend(), loud);
  const auto edge = static_cast<std::size_t>(sampleRate) * EdgeMs / 1000;
  const auto begin = static_cast<std::size_t>(first - samples.begin());
  // One past the last loud sample: with ten samples and the last loud one at index 6, this is 7.
  const auto end = static_cast<std::size_t>(samples.rend() - last);
  // Compared before subtracting, as the unsigned difference would wrap near the start.
  return {begin > edge ? begin - edge : 0, std::min(samples.size(), end + edge)};
}

void ApplyGain(std::span<std::int16_t> samples, double gain) {
  if (gain == 1.0) return;
  for (std::int16_t& s : samples) {
    const double scaled = std::round(s * gain);
    // Clamped before the cast, since converting an out-of-range double is undefined.
    s = static_cast<std::int16_t>(std::clamp(scaled, -32768.0, 32767.0));
  }
}

std::vector<std::int16_t> Shaped(std::span<const std::int16_t> samples, int sampleRate, int volume) {
  const SampleRange range = AudibleRange(samples, sampleRate);
  // A copy, so the caller's samples stay unscaled; silence gives an empty sound.
  std::vector<std::int16_t> sound(samples.begin() + static_cast<std::ptrdiff_t>(range.Begin),
                                  samples.begin() + static_cast<std::ptrdiff_t>(range.End));
  ApplyGain(sound, VolumeGain(volume));
  return sound;
}

}  // namespace speech::synth
