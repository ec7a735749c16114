// What the terminal is sent for each cell, without a terminal: glyphs in and
// out of UTF-8 locales, and the colours of every attribute byte on terminals
// of sixteen, eight and no colours.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <set>

#include "pc/cp437.h"
#include "platform/cellstyle.h"

namespace platform::cellstyle {
void PrintTo(const Glyph& g, std::ostream* os) {
  *os << "U+" << std::hex << static_cast<std::uint32_t>(g.Text) << std::dec;
  if (g.AcsLetter) *os << " or the alternate set's '" << g.AcsLetter << "'";
}
}  // namespace platform::cellstyle

namespace {

using namespace platform::cellstyle;

bool Latin1(char32_t c) { return c < 0x100; }
bool Nothing(char32_t) { return false; }

TEST(GlyphTable, InUtf8EveryCodeIsItsUnicodeCharacter) {
  const auto table = GlyphTable(true, Nothing);
  for (int code = 0; code < 256; ++code)
    EXPECT_EQ(table[code], (Glyph{pc::Cp437ToUnicode(static_cast<std::uint8_t>(code))})) << code;
}

TEST(GlyphTable, ElsewhereLineDrawingUsesTheAlternateSetAndTheRestStandsIn) {
  const auto table = GlyphTable(false, Latin1);
  EXPECT_EQ(table[201].AcsLetter, 'l');  // the frames' corners and edges
  EXPECT_EQ(table[205].AcsLetter, 'q');
  EXPECT_EQ(table[186].AcsLetter, 'x');
  EXPECT_EQ(table[188].AcsLetter, 'j');
  EXPECT_EQ(table[177].AcsLetter, 'a');  // the title line's shade
  EXPECT_EQ(table[130], Glyph{U'é'});   // the locale has it
  EXPECT_EQ(table[224], Glyph{U'a'});   // Greek alpha: a stand-in
  EXPECT_EQ(table[1], Glyph{U'o'});     // the smiling face, as a letter
  EXPECT_EQ(table['A'], Glyph{U'A'});
}

TEST(GlyphTable, WithALocaleOfNothingButAsciiEveryGlyphIsPlain) {
  const auto table = GlyphTable(false, Nothing);
  for (int code = 128; code < 256; ++code) {
    const Glyph& g = table[code];
    EXPECT_TRUE(g.AcsLetter != 0 || (g.Text >= 0x20 && g.Text < 0x7F)) << code;
  }
}

TEST(ChooseColours, WantsEnoughPairsForEachMode) {
  EXPECT_EQ(ChooseColours(true, 256, 65536), Colours::Sixteen);
  EXPECT_EQ(ChooseColours(true, 16, 128), Colours::Sixteen);
  EXPECT_EQ(ChooseColours(true, 16, 64), Colours::Eight);
  EXPECT_EQ(ChooseColours(true, 8, 64), Colours::Eight);
  EXPECT_EQ(ChooseColours(true, 8, 63), Colours::None);
  EXPECT_EQ(ChooseColours(false, 256, 65536), Colours::None);
}

// The colours each attribute byte is drawn in, through the pairs defined.
struct Drawn {
  int Fg, Bg;
  bool Bold;
};
std::map<std::uint8_t, Drawn> DrawnColours(Colours colours, int pairs) {
  std::map<short, Pair> defined;
  for (const Pair& p : PairTable(colours, pairs)) {
    EXPECT_GT(p.Number, 0);
    EXPECT_LT(p.Number, pairs);
    EXPECT_TRUE(defined.emplace(p.Number, p).second) << "pair " << p.Number << " defined twice";
  }
  defined[0] = {0, 7, 0};  // the terminal's default colours: light grey on black
  std::map<std::uint8_t, Drawn> out;
  const auto styles = StyleTable(colours, pairs);
  for (int a = 0; a < 256; ++a) {
    const Style& s = styles[a];
    EXPECT_EQ(s.Blink, a >= 128) << a;
    const Pair& p = defined.at(s.Pair);
    out[static_cast<std::uint8_t>(a)] = {p.Foreground, p.Background, s.Bold};
  }
  return out;
}

TEST(StyleTable, SixteenColoursDrawEveryAttributeInItsOwnColours) {
  for (int pairs : {256, 129}) {
    for (const auto& [a, d] : DrawnColours(Colours::Sixteen, pairs)) {
      EXPECT_EQ(d.Fg, AnsiOfCga[a & 7] + (a & 8)) << int(a);
      EXPECT_EQ(d.Bg, AnsiOfCga[(a >> 4) & 7]) << int(a);
      EXPECT_FALSE(d.Bold);
    }
  }
}

TEST(StyleTable, EightColoursMakeBrightForegroundsBoldAndLightGreyOnBlackPairZeroWhenShort) {
  for (int pairs : {64, 256}) {
    for (const auto& [a, d] : DrawnColours(Colours::Eight, pairs)) {
      EXPECT_EQ(d.Fg, AnsiOfCga[a & 7]) << int(a);
      EXPECT_EQ(d.Bg, AnsiOfCga[(a >> 4) & 7]) << int(a);
      EXPECT_EQ(d.Bold, (a & 8) != 0) << int(a);
    }
  }
  EXPECT_EQ(StyleTable(Colours::Eight, 64)[7].Pair, 0);
  EXPECT_NE(StyleTable(Colours::Eight, 65)[7].Pair, 0);
}

TEST(StyleTable, WithoutColoursLightBackgroundsAreReversed) {
  const auto styles = StyleTable(Colours::None, 0);
  EXPECT_TRUE(PairTable(Colours::None, 0).empty());
  for (int a = 0; a < 256; ++a) {
    const int bg = (a >> 4) & 7;
    EXPECT_EQ(styles[a].Reverse, bg == 2 || bg == 3 || bg == 6 || bg == 7) << a;
    EXPECT_EQ(styles[a].Bold, (a & 8) != 0) << a;
    EXPECT_EQ(styles[a].Pair, 0) << a;
  }
}

}  // namespace
