/*
 * Feeds one table of texts to both number readers and compares the values and error positions.
 * Every row runs through two parameterised tests, so TextToInt and the low 16 bits of TextToLong
 * have to agree. A separate test covers values too large for 16 bits.
 */
#include "pc/numbers.h"

#include <gtest/gtest.h>

#include "harness.h"

namespace {

struct NumberCase {
  const char* Text;
  std::int16_t Value;
  // Counts from 1, so that 0 can mean no error. A text that ends too soon reports the place just
  // past its end: 1 for an empty text, 4 for three spaces.
  int ErrorPos;
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << '"' << c.Text << '"'; }

class TextToIntCases : public ::testing::TestWithParam<NumberCase> {};

TEST_P(TextToIntCases, Reads) {
  pc::TextNumber n = pc::TextToInt(GetParam().Text);
  EXPECT_EQ(n.Value, GetParam().Value) << '"' << GetParam().Text << '"';
  EXPECT_EQ(n.ErrorPos, GetParam().ErrorPos) << '"' << GetParam().Text << '"';
}

// The whole number is read by the same rules; the 16-bit one is its low half.
TEST_P(TextToIntCases, IsTheLowHalfOfTheWholeNumber) {
  const pc::LongNumber n = pc::TextToLong(GetParam().Text);
  EXPECT_EQ(n.ErrorPos, GetParam().ErrorPos);
  // For 40000 the low half is 0x9C40, which reads as -25536 once it is signed.
  EXPECT_EQ(static_cast<std::int16_t>(static_cast<std::uint16_t>(n.Value & 0xFFFF)), GetParam().Value);
}

TEST(TextToLong, KeepsTheWholeNumber) {
  EXPECT_EQ(pc::TextToLong("70000").Value, 70000);
  EXPECT_EQ(pc::TextToLong("65537").Value, 65537);
  EXPECT_EQ(pc::TextToLong("-65535").Value, -65535);
  EXPECT_EQ(pc::TextToLong(" $10064").Value, 0x10064);
  EXPECT_EQ(pc::TextToLong("2147483647").Value, 2147483647);
  EXPECT_EQ(pc::TextToLong("-2147483648").Value, INT32_MIN);
}

// Overflow is reported at the digit that causes it: 99999999999 fails at 10, because its first
// nine digits still fit.
INSTANTIATE_TEST_SUITE_P(
    Rules, TextToIntCases,
    ::testing::Values(NumberCase{"25", 25, 0}, NumberCase{"  8", 8, 0}, NumberCase{"+50", 50, 0},
                      NumberCase{"-7", -7, 0}, NumberCase{"$32", 50, 0}, NumberCase{"$ff", 255, 0},
                      NumberCase{"-$10", -16, 0}, NumberCase{"70000", 4464, 0},
                      NumberCase{"40000", -25536, 0}, NumberCase{"65537", 1, 0},
                      NumberCase{"2147483647", -1, 0}, NumberCase{"-2147483648", 0, 0},
                      // Errors: no partial result, the position of the offending character.
                      NumberCase{"", 0, 1}, NumberCase{"   ", 0, 4}, NumberCase{"+", 0, 2},
                      NumberCase{"-", 0, 2}, NumberCase{"$", 0, 2}, NumberCase{"8 ", 0, 2},
                      NumberCase{"12a4", 0, 3}, NumberCase{"$fg", 0, 3}, NumberCase{"q", 0, 1},
                      NumberCase{"+-5", 0, 2}, NumberCase{"2147483648", 0, 10},
                      NumberCase{"-2147483649", 0, 11}, NumberCase{"99999999999", 0, 10},
                      NumberCase{"$80000000", 0, 9}),
    [](const auto& param) { return harness::CaseName(param.param.Text); });

}  // namespace
