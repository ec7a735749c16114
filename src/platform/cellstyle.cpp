#include "platform/cellstyle.h"

#include <string_view>

#include "pc/cp437.h"

namespace platform::cellstyle {

namespace {

// Plain ASCII for every code, where neither the locale nor the alternate
// character set has the glyph.
constexpr std::string_view LowStandIns = " oo****.#o#mfdd*><|!PS_|^v><L-^v";
constexpr std::string_view HighStandIns =
    "CueaaaaceeeiiiAA" "EaAooouuyOUcLYPf" "aiounNao?--24!<>" "###|++++++|+++++"
    "++++-++++++++=++" "+++++++++++#####" "aBGpSsutFTOd8pen" "=+><()/~o..Vn2* ";
static_assert(LowStandIns.size() == 32 && HighStandIns.size() == 128);

// The second string starts at code 128: code 227 reads index 99, which is 'p'.
char StandIn(std::uint8_t code) {
  if (code < 32) return LowStandIns[code];
  if (code == 127) return '^';
  if (code < 128) return static_cast<char>(code);
  return HighStandIns[code - 128];
}

// The line drawing, shade and symbol codes the alternate character set can
// show, by the set's letters.
char AcsLetter(std::uint8_t code) {
  // Single, double and mixed lines share one letter, so 179 and 186 both give 'x'. Zero means no
  // letter and sends GlyphTable on to its next choice.
  switch (code) {
    case 179: case 186: return 'x';                      // vertical line
    case 196: case 205: return 'q';                      // horizontal line
    case 218: case 201: case 213: case 214: return 'l';  // upper-left corner
    case 191: case 187: case 184: case 183: return 'k';  // upper-right corner
    case 192: case 200: case 212: case 211: return 'm';  // lower-left corner
    case 217: case 188: case 190: case 189: return 'j';  // lower-right corner
    case 195: case 204: case 198: case 199: return 't';  // tee pointing right
    case 180: case 185: case 181: case 182: return 'u';  // tee pointing left
    case 194: case 203: case 209: case 210: return 'w';  // tee pointing down
    case 193: case 202: case 207: case 208: return 'v';  // tee pointing up
    case 197: case 206: case 216: case 215: return 'n';  // crossing
    case 176: case 177: case 178: return 'a';            // checker board
    case 219: case 220: case 221: case 222: case 223: return '0';  // block
    case 7: case 249: case 250: case 254: return '~';    // bullet
    case 248: return 'f';                                // degree
    case 241: return 'g';                                // plus-minus
    case 242: return 'z';                                // greater or equal
    case 243: return 'y';                                // less or equal
    case 227: return '{';                                // pi
    case 156: return '}';                                // pound sterling
    case 4: return '`';                                  // diamond
    case 24: case 30: return '-';                        // arrow up
    case 25: case 31: return '.';                        // arrow down
    case 26: case 16: return '+';                        // arrow right
    case 27: case 17: return ',';                        // arrow left
    default: return 0;
  }
}

int Combinations(Colours colours) { return colours == Colours::Sixteen ? 128 : 64; }

// With room, numbers start at 1 and pair 0 stays unused. Otherwise the exclusive-or swaps numbers
// within each group of eight, so they stay distinct and in range: combination 7, light grey on
// black, becomes 0, and combination 0 becomes 7.
short PairOf(Colours colours, int pairsAvailable, int combination) {
  return static_cast<short>(pairsAvailable > Combinations(colours) ? combination + 1 : combination ^ 7);
}

}  // namespace

std::array<Glyph, 256> GlyphTable(bool utf8, const ShowTest& canShow) {
  std::array<Glyph, 256> table{};
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<std::uint8_t>(code);
    const char32_t unicode = pc::Cp437ToUnicode(c);
    Glyph glyph{unicode};
    if (!utf8 && unicode >= 0x80) {
      if (char letter = AcsLetter(c))
        glyph.AcsLetter = letter;
      else if (!canShow(unicode))
        glyph.Text = static_cast<char32_t>(StandIn(c));
    }
    table[c] = glyph;
  }
  return table;
}

std::array<char32_t, 256> TextGlyphTable(const ShowTest& canShow) {
  std::array<char32_t, 256> table{};
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<std::uint8_t>(code);
    const char32_t unicode = pc::Cp437ToUnicode(c);
    table[c] = unicode < 0x80 || canShow(unicode) ? unicode : static_cast<char32_t>(StandIn(c));
  }
  return table;
}

// Both limits must hold: 256 colours with only 64 pairs still gives Eight.
Colours ChooseColours(bool hasColours, int colours, int pairs) {
  if (!hasColours || colours < 8 || pairs < 64) return Colours::None;
  return colours >= 16 && pairs >= 128 ? Colours::Sixteen : Colours::Eight;
}

std::vector<Pair> PairTable(Colours colours, int pairsAvailable) {
  std::vector<Pair> pairs;
  if (colours == Colours::None) return pairs;
  const int foregrounds = colours == Colours::Sixteen ? 16 : 8;
  for (int combination = 0; combination < 8 * foregrounds; ++combination) {
    const short number = PairOf(colours, pairsAvailable, combination);
    // Pair 0 is the terminal's default colours, not one to define.
    if (number == 0) continue;
    // Undoes the numbering StyleTable uses, background times foregrounds plus foreground. With
    // sixteen colours, combination 28 is foreground 12 on background 1, which AnsiOfCga turns into
    // 9 on 4.
    const int fg = combination % foregrounds;
    const int bg = combination / foregrounds;
    pairs.push_back({number, static_cast<short>(AnsiOfCga[fg & 7] + (fg & 8)), static_cast<short>(AnsiOfCga[bg])});
  }
  return pairs;
}

std::array<Style, 256> StyleTable(Colours colours, int pairsAvailable) {
  std::array<Style, 256> table{};
  for (int a = 0; a < 256; ++a) {
    // Attribute 0x9C gives foreground 12, background 1 and blink. Sixteen colours make that
    // combination 28; eight make it 12, with bold standing for the lost bright bit.
    const int fg = a & 15, bg = (a >> 4) & 7;
    Style style;
    style.Blink = (a & 0x80) != 0;
    switch (colours) {
      case Colours::Sixteen:
        style.Pair = PairOf(colours, pairsAvailable, bg * 16 + fg);
        break;
      case Colours::Eight:
        style.Pair = PairOf(colours, pairsAvailable, bg * 8 + (fg & 7));
        style.Bold = (fg & 8) != 0;
        break;
      case Colours::None:
        // Green, cyan, brown and light grey backgrounds are the light ones.
        style.Reverse = bg == 2 || bg == 3 || bg == 6 || bg == 7;
        // No pair is chosen here, so Pair stays 0 and brightness shows only as bold.
        style.Bold = (fg & 8) != 0;
        break;
    }
    table[static_cast<std::size_t>(a)] = style;
  }
  return table;
}

}  // namespace platform::cellstyle
