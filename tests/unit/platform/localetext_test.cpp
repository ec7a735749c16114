// Text in the locale's encoding: names in messages with every control and
// every byte the locale does not read shown as \xNN, and the cells of a
// sequence as the characters the screen shows, with no control among them.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"
#include "platform/localetext.h"

namespace {

struct ShownCase {
  const char* Name;
  const char* Locale;
  std::string Word;
  std::string Shown;
};
void PrintTo(const ShownCase& c, std::ostream* os) { *os << c.Name; }

class ShownInMessage : public ::testing::TestWithParam<ShownCase> {};

TEST_P(ShownInMessage, HoldsNoControlAndNothingTheLocaleCannotRead) {
  const ShownCase& c = GetParam();
  harness::LocaleScope locale(c.Locale);
  ASSERT_TRUE(locale.Set()) << c.Locale;
  EXPECT_EQ(platform::ShownInMessage(c.Word), c.Shown);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ShownInMessage,
    ::testing::Values(
        ShownCase{"PlainAscii", "C.UTF-8", "seq-1.txt", "seq-1.txt"},
        ShownCase{"Utf8Letters", "C.UTF-8", "séq µ.txt", "séq µ.txt"},
        ShownCase{"C0AndDel", "C.UTF-8", "a\tb\x1b[2J\x7f", "a\\x09b\\x1B[2J\\x7F"},
        ShownCase{"NullByte", "C.UTF-8", std::string("a\0b", 3), "a\\x00b"},
        // The introducer of control sequences in UTF-8, and the next line.
        ShownCase{"C1Controls", "C.UTF-8", "c\xc2\x9b" "2Jd\xc2\x85", "c\\xC2\\x9B2Jd\\xC2\\x85"},
        ShownCase{"ALoneHighByte", "C.UTF-8", "s\x82q", "s\\x82q"},
        ShownCase{"ACharacterCutShort", "C.UTF-8", "a\xe2\x94", "a\\xE2\\x94"},
        ShownCase{"ACharacterCutShortMidWord", "C.UTF-8", "a\xe2\x94z", "a\\xE2\\x94z"},
        ShownCase{"OverlongSlash", "C.UTF-8", "\xc0\xaf", "\\xC0\\xAF"},
        ShownCase{"BytesOutsideAsciiInTheCLocale", "C", "séq\xc2\x9b", "s\\xC3\\xA9q\\xC2\\x9B"}),
    [](const auto& param) { return std::string(param.param.Name); });

struct CellCase {
  const char* Name;
  const char* Locale;
  // Codes and the text each is written as.
  std::vector<std::pair<unsigned char, std::string>> Texts;
};
void PrintTo(const CellCase& c, std::ostream* os) { *os << c.Name; }

class CellTexts : public ::testing::TestWithParam<CellCase> {};

// As the editor's screen shows them; where the locale has no such character,
// the screen's stand-in.
TEST_P(CellTexts, AreTheScreensGlyphsAndNeverAControl) {
  const CellCase& c = GetParam();
  harness::LocaleScope locale(c.Locale);
  ASSERT_TRUE(locale.Set()) << c.Locale;
  const std::array<std::string, 256> texts = platform::CellTexts();
  for (const auto& [code, text] : c.Texts) EXPECT_EQ(texts[code], text) << static_cast<int>(code);
  for (int code = 0; code < 256; ++code) {
    const std::string& text = texts[static_cast<std::size_t>(code)];
    ASSERT_FALSE(text.empty()) << code;
    // Decoded in the locale, it is one printable character.
    EXPECT_EQ(platform::ShownInMessage(text), text) << code;
    for (unsigned char byte : text) EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << code;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CellTexts,
    ::testing::Values(CellCase{"Utf8",
                               "C.UTF-8",
                               {{'A', "A"}, {0, " "}, {1, "☺"}, {0x7F, "⌂"}, {0x82, "é"}, {0x9B, "¢"},
                                {0xC2, "┬"}, {0xFF, "\u00a0"}}},
                      CellCase{"Ascii",
                               "C",
                               {{'A', "A"}, {0, " "}, {1, "o"}, {0x7F, "^"}, {0x82, "e"}, {0x9B, "c"},
                                {0xC2, "+"}, {0xC4, "-"}, {0xB3, "|"}}}),
    [](const auto& param) { return std::string(param.param.Name); });

}  // namespace
