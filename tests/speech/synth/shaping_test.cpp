// The speed and volume scales, the silence cut, the WAV form and the text
// espeak-ng is given.
#include "speech/synth/shaping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "speech/synth/espeak.h"

namespace playmodl {
namespace {

TEST(EspeakRate, DefaultIsEspeakNgsOwnAndEveryStepIsFaster) {
  EXPECT_EQ(EspeakRate(1), 80);
  EXPECT_EQ(EspeakRate(25), 175);
  EXPECT_EQ(EspeakRate(255), 449);
  for (int speed = 2; speed <= 255; ++speed) EXPECT_GT(EspeakRate(speed), EspeakRate(speed - 1)) << speed;
}

TEST(VolumeGain, FullVolumeLeavesTheSoundAndEveryStepIsLouder) {
  EXPECT_EQ(VolumeGain(100), 1.0);
  EXPECT_NEAR(20 * std::log10(VolumeGain(1)), -VolumeRangeDb, 1e-9);
  for (int volume = 2; volume <= 100; ++volume) EXPECT_GT(VolumeGain(volume), VolumeGain(volume - 1)) << volume;
}

TEST(ApplyGain, EveryVolumeIsLouderThanTheOneBelowEvenForAQuietSound) {
  // A soft sound still grows at every step once scaled and rounded.
  std::vector<std::int16_t> previous;
  for (int volume = 1; volume <= 100; ++volume) {
    std::vector<std::int16_t> samples = {2000, -3000, 1000};
    ApplyGain(samples, VolumeGain(volume));
    if (!previous.empty()) {
      EXPECT_GT(std::abs(samples[1]), std::abs(previous[1])) << volume;
    }
    previous = samples;
  }
}

constexpr int Rate = 22050;
constexpr std::size_t Edge = Rate * EdgeMs / 1000;

TEST(AudibleRange, KeepsAFewMillisecondsAroundTheSound) {
  std::vector<std::int16_t> samples(10000, 0);
  for (std::size_t i = 3000; i < 6000; ++i) samples[i] = (i % 2 != 0U) ? 5000 : -5000;
  samples[2000] = SilenceLevel;  // at the level is still silence
  samples[7000] = -SilenceLevel;
  const SampleRange r = AudibleRange(samples, Rate);
  EXPECT_EQ(r.Begin, 3000 - Edge);
  EXPECT_EQ(r.End, 6000 + Edge);
}

TEST(AudibleRange, StopsAtTheEdgesOfTheBuffer) {
  std::vector<std::int16_t> samples(1000, 0);
  samples[10] = 1000;
  samples[995] = -1000;
  const SampleRange r = AudibleRange(samples, Rate);
  EXPECT_EQ(r.Begin, 0U);
  EXPECT_EQ(r.End, 1000U);
}

TEST(AudibleRange, NothingWhenAllIsSilence) {
  const std::vector<std::int16_t> quiet(500, SilenceLevel);
  const SampleRange r = AudibleRange(quiet, Rate);
  EXPECT_EQ(r.Begin, r.End);
  EXPECT_EQ(AudibleRange({}, Rate).End, 0U);
}

TEST(WavFile, IsAMonoSixteenBitPcmFile) {
  const std::vector<std::int16_t> samples = {1, -2};
  const std::vector<std::uint8_t> expected = {
      'R', 'I', 'F', 'F', 40, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
      16, 0, 0, 0,                  // format block size
      1, 0, 1, 0,                   // PCM, mono
      0x22, 0x56, 0, 0,             // 22050 a second
      0x44, 0xAC, 0, 0,             // 44100 bytes a second
      2, 0, 16, 0,                  // 2 bytes a frame, 16 bits
      'd', 'a', 't', 'a', 4, 0, 0, 0,
      1, 0, 0xFE, 0xFF,
  };
  EXPECT_EQ(WavFile(samples, 22050), expected);
}

TEST(SpokenText, IsTheCodePageCharacterInUtf8WithCapitalsMadeSmall) {
  struct Case {
    std::uint8_t Code;
    std::string Text;
  };
  const std::vector<Case> cases = {
      {'A', "a"}, {'a', "a"}, {'Z', "z"}, {'*', "*"}, {';', ";"}, {'$', "$"}, {'.', "."}, {'7', "7"},
      {130, "\xC3\xA9"},      // é
      {144, "\xC3\xA9"},      // É
      {128, "\xC3\xA7"},      // Ç
      {165, "\xC3\xB1"},      // Ñ
      {226, "\xCE\xB3"},      // Γ
      {228, "\xCF\x83"},      // Σ
      {225, "\xC3\x9F"},      // ß has no capital to lose
      {179, "\xE2\x94\x82"},  // │
      {156, "\xC2\xA3"},      // £
  };
  for (const Case& c : cases) EXPECT_EQ(SpokenText(c.Code), c.Text) << int{c.Code};
}

}  // namespace
}  // namespace playmodl
