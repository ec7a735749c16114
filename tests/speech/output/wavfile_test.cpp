// The WAV form.
#include "speech/output/wavfile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace speech::output {
namespace {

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


}  // namespace
}  // namespace speech::output
