// The speed and volume scales, the silence cut, the WAV form, the text
// espeak-ng is given, what the speech server keeps a sound by, and the
// helper that makes its sounds.
#include "speech/synth/shaping.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child.h"
#include "speech/server/server.h"
#include "speech/synth/espeak.h"
#include "speech/synth/helper.h"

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

// Requests that sound apart are never given one sound: each position, each
// volume and speed, each base and form is kept under a key of its own.
TEST(SoundKeyOf, KeepsApartWhatSoundsApart) {
  struct Case {
    const char* What;
    Request One;
    Request Other;
  };
  const std::vector<Case> cases = {
      {"two positions", {100, 25, '0', 12}, {100, 25, '0', 47}},
      {"a position and the digit 0", {100, 25, '0', 10}, {100, 25, '0'}},
      {"two volumes", {100, 25, 'A'}, {30, 25, 'A'}},
      {"two speeds", {100, 25, 'A'}, {100, 26, 'A'}},
      {"a volume and a speed the other way round", {50, 30, 'A'}, {30, 50, 'A'}},
      {"two bases", {100, 25, 'A'}, {100, 25, 'C'}},
      {"two forms", {100, 25, 'A', -1, SpokenForm::Letters}, {100, 25, 'A', -1, SpokenForm::Clear}},
  };
  for (const Case& c : cases) EXPECT_NE(SoundKeyOf(c.One), SoundKeyOf(c.Other)) << c.What;
}

// The helpers this thread has started that are still running.
std::vector<pid_t> RunningHelpers() {
  const std::string self = std::to_string(getpid());
  std::istringstream children(playmodl_test::ReadAll("/proc/" + self + "/task/" + self + "/children"));
  std::vector<pid_t> found;
  for (pid_t child = 0; children >> child;) {
    const std::string name = playmodl_test::ReadAll("/proc/" + std::to_string(child) + "/comm");
    if (name == "playmodl-espeak\n" && !playmodl_test::ProcessEnded(child)) found.push_back(child);
  }
  return found;
}

// A helper lost between two sounds (killed, say) is started again for the
// next, which is made as the first was.
TEST(SpeechMaker, AHelperLostIsStartedAgainForTheNextSound) {
  SpeechMaker maker(SPEECH_PROGRAM_PATH);
  ASSERT_EQ(maker.Error(), "");
  const auto first = maker.Speak('G', EspeakRate(DefaultSpeed));
  ASSERT_TRUE(first && !first->empty());
  const std::vector<pid_t> helpers = RunningHelpers();
  ASSERT_EQ(helpers.size(), 1U);
  ASSERT_EQ(kill(helpers[0], SIGKILL), 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!RunningHelpers().empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(RunningHelpers().empty()) << "the helper did not end";

  const auto again = maker.Speak('G', EspeakRate(DefaultSpeed));
  ASSERT_TRUE(again) << "no sound once the helper was lost";
  EXPECT_EQ(*again, *first);
  const std::vector<pid_t> now = RunningHelpers();
  ASSERT_EQ(now.size(), 1U);
  EXPECT_NE(now[0], helpers[0]);
}

}  // namespace
}  // namespace playmodl
