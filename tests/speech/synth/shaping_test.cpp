// The speed and volume scales and the silence cut.
#include "speech/synth/shaping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace speech::synth {
namespace {

TEST(EspeakRate, DefaultIsEspeakNgsOwnAndEveryStepIsFaster) {
  EXPECT_EQ(EspeakRate(1), 80);
  EXPECT_EQ(EspeakRate(25), 175);
  EXPECT_EQ(EspeakRate(255), 449);
  // Above speed 25 the rate gains 274 over 230 steps, about 1.2 a step, so rounding could easily
  // give two neighbours the same rate; each pair is compared.
  for (int speed = 2; speed <= 255; ++speed) EXPECT_GT(EspeakRate(speed), EspeakRate(speed - 1)) << speed;
}

TEST(VolumeGain, FullVolumeLeavesTheSoundAndEveryStepIsLouder) {
  EXPECT_EQ(VolumeGain(100), 1.0);
  // Volume 1 is still heard: its gain, turned into decibels, lies VolumeRangeDb below full volume.
  EXPECT_NEAR(20 * std::log10(VolumeGain(1)), -VolumeRangeDb, 1e-9);
  for (int volume = 2; volume <= 100; ++volume) EXPECT_GT(VolumeGain(volume), VolumeGain(volume - 1)) << volume;
}

TEST(ApplyGain, EveryVolumeIsLouderThanTheOneBelowEvenForAQuietSound) {
  // A soft sound still grows at every step once scaled and rounded.
  std::vector<std::int16_t> previous;
  for (int volume = 1; volume <= 100; ++volume) {
    // Filled anew for each volume, since ApplyGain scales in place and gains would otherwise pile
    // up.
    std::vector<std::int16_t> samples = {2000, -3000, 1000};
    ApplyGain(samples, VolumeGain(volume));
    if (!previous.empty()) {
      EXPECT_GT(std::abs(samples[1]), std::abs(previous[1])) << volume;
    }
    previous = samples;
  }
}

constexpr int Rate = 22050;
// Multiplied before dividing to keep the fraction of 22.05 samples a millisecond: 20 ms would give
// 441, not 440.
constexpr std::size_t Edge = Rate * EdgeMs / 1000;

TEST(AudibleRange, KeepsAFewMillisecondsAroundTheSound) {
  std::vector<std::int16_t> samples(10000, 0);
  for (std::size_t i = 3000; i < 6000; ++i) samples[i] = (i % 2 != 0U) ? 5000 : -5000;
  samples[2000] = SilenceLevel;  // at the level is still silence
  samples[7000] = -SilenceLevel;
  const SampleRange r = AudibleRange(samples, Rate);
  EXPECT_EQ(r.Begin, 3000 - Edge);
  // End is exclusive: the last loud sample is 5999. Had the sample at 7000 counted, End would be
  // 7001 + Edge.
  EXPECT_EQ(r.End, 6000 + Edge);
}

TEST(AudibleRange, StopsAtTheEdgesOfTheBuffer) {
  std::vector<std::int16_t> samples(1000, 0);
  samples[10] = 1000;
  samples[995] = -1000;
  const SampleRange r = AudibleRange(samples, Rate);
  // Ten samples are fewer than Edge, so an unclamped unsigned subtraction would wrap round.
  EXPECT_EQ(r.Begin, 0U);
  EXPECT_EQ(r.End, 1000U);
}

TEST(AudibleRange, NothingWhenAllIsSilence) {
  const std::vector<std::int16_t> quiet(500, SilenceLevel);
  const SampleRange r = AudibleRange(quiet, Rate);
  EXPECT_EQ(r.Begin, r.End);
  EXPECT_EQ(AudibleRange({}, Rate).End, 0U);
}


}  // namespace
}  // namespace speech::synth
