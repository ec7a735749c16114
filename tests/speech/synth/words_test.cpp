// The text espeak-ng is given for a character.
#include "speech/synth/words.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace speech::synth {
namespace {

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
}  // namespace speech::synth
