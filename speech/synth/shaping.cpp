// The speed and volume scales, the silence cut and the WAV form.
#include "speech/synth/shaping.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace playmodl {

int EspeakRate(int speed) {
  speed = std::clamp(speed, 1, 255);
  if (speed <= DefaultSpeed) {
    return SlowestRate + (speed - 1) * (NormalRate - SlowestRate) / (DefaultSpeed - 1);
  }
  return NormalRate + (speed - DefaultSpeed) * (FastestRate - NormalRate) / (255 - DefaultSpeed);
}

double VolumeGain(int volume) {
  volume = std::clamp(volume, 1, 100);
  const double db = -VolumeRangeDb * (100 - volume) / 99.0;
  return std::pow(10.0, db / 20.0);
}

SampleRange AudibleRange(std::span<const std::int16_t> samples, int sampleRate) {
  auto loud = [](std::int16_t s) { return std::abs(static_cast<int>(s)) > SilenceLevel; };
  const auto first = std::find_if(samples.begin(), samples.end(), loud);
  if (first == samples.end()) return {};
  const auto last = std::find_if(samples.rbegin(), samples.rend(), loud);
  const auto edge = static_cast<std::size_t>(sampleRate) * EdgeMs / 1000;
  const auto begin = static_cast<std::size_t>(first - samples.begin());
  const auto end = static_cast<std::size_t>(samples.rend() - last);
  return {begin > edge ? begin - edge : 0, std::min(samples.size(), end + edge)};
}

void ApplyGain(std::span<std::int16_t> samples, double gain) {
  if (gain == 1.0) return;
  for (std::int16_t& s : samples) {
    const double scaled = std::round(s * gain);
    s = static_cast<std::int16_t>(std::clamp(scaled, -32768.0, 32767.0));
  }
}

namespace {

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

void PutTag(std::vector<std::uint8_t>& out, std::string_view tag) {
  for (char c : tag) out.push_back(static_cast<std::uint8_t>(c));
}

}  // namespace

std::vector<std::uint8_t> WavFile(std::span<const std::int16_t> samples, int sampleRate) {
  const auto rate = static_cast<std::uint32_t>(sampleRate);
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::vector<std::uint8_t> out;
  out.reserve(44 + dataBytes);
  PutTag(out, "RIFF");
  Put32(out, 36 + dataBytes);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 16);        // size of the format block
  Put16(out, 1);         // PCM
  Put16(out, 1);         // mono
  Put32(out, rate);
  Put32(out, rate * 2);  // bytes a second
  Put16(out, 2);         // bytes a frame
  Put16(out, 16);        // bits a sample
  PutTag(out, "data");
  Put32(out, dataBytes);
  for (std::int16_t s : samples) Put16(out, static_cast<std::uint16_t>(s));
  return out;
}

}  // namespace playmodl
