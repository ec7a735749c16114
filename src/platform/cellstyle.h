// What the terminal is sent for a PC screen cell, decided without a terminal:
// the glyph of each code-page-437 code (Unicode, a line-drawing character of
// the terminal's alternate set, or a plain stand-in where the locale lacks
// it), and the colour pair and video attributes of each attribute byte, for
// terminals of sixteen colours, of eight, and of none.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace platform::cellstyle {

// How a code is drawn. With AcsLetter set, the alternate character set's
// character of that name (the VT100 letter: 'q' a horizontal line, 'x' a
// vertical one ...) stands in for Text.
struct Glyph {
  char32_t Text;
  char AcsLetter = 0;
  friend bool operator==(const Glyph&, const Glyph&) = default;
};

// Every code's glyph: in a UTF-8 locale its Unicode character; elsewhere the
// ASCII codes as themselves and the rest as the locale's character where
// canShow says it has one, else the alternate set's line drawing, else a
// stand-in letter.
using ShowTest = std::function<bool(char32_t)>;
std::array<Glyph, 256> GlyphTable(bool utf8, const ShowTest& canShow);

// Every code as a character of plain text, where no alternate character set
// is at hand (a line rather than the screen): printable ASCII as itself, the
// rest as its Unicode character where canShow says the locale has it, else
// the stand-in letter.
std::array<char32_t, 256> TextGlyphTable(const ShowTest& canShow);

enum class Colours { None, Eight, Sixteen };

// The colours a terminal offers: sixteen wants 16 colours and 128 pairs,
// eight wants 8 colours and 64 pairs.
Colours ChooseColours(bool hasColours, int colours, int pairs);

// Colour numbers in the terminal's (ANSI) order: red is 1, blue is 4; the
// bright ones are 8 higher.
inline constexpr std::array<int, 8> AnsiOfCga = {0, 4, 2, 6, 1, 5, 3, 7};

struct Pair {
  short Number;
  short Foreground;
  short Background;
  friend bool operator==(const Pair&, const Pair&) = default;
};

// The pairs to define. Where the terminal has room every combination has a
// pair of its own (going back to pair 0, the terminal's own colours, costs a
// reset and two colour changes each time); without room one combination must
// be pair 0, and it is light grey on black, which the terminal's default
// colours are made to be.
std::vector<Pair> PairTable(Colours colours, int pairsAvailable);

struct Style {
  short Pair = 0;
  bool Bold = false;     // a bright foreground where there are only eight colours
  bool Blink = false;    // the attribute's top bit
  bool Reverse = false;  // a light background where there are no colours
  friend bool operator==(const Style&, const Style&) = default;
};

std::array<Style, 256> StyleTable(Colours colours, int pairsAvailable);

}  // namespace platform::cellstyle
