/*
 * Draws the Base panel as text written in sequence at the cursor. OpenBaseWindow makes and clears
 * the window; ShowBase then writes the current position, a blank line and the six rows of the
 * letter, and relies on that window being the current one. A character without a glyph gets the
 * position alone.
 */
#include "commands/panel/basepanel.h"

#include <string>

#include "editor/convert.h"
#include "editor/editor.h"
#include "screen/console.h"
#include "screen/windows.h"

namespace panel {

const std::array<Glyph, 4> BaseGlyphs = {{
    {"            ===   ", "          == ==   ", "         ==  ==   ",
     "        =======   ", "       ==    ==   ", "     =====  ====  "},
    {"         ======   ", "        ==        ", "       ==         ",
     "      ==  ======  ", "     ==    = ==   ", "     ======= ==   "},
    {"         ======   ", "        ==        ", "       ==         ",
     "      ==          ", "     ==           ", "     ==========   "},
    {"        ==========", "           ==     ", "          ==      ",
     "         ==       ", "        ==        ", "       ==         "},
}};

namespace {

constexpr std::uint8_t InteriorAttr = 2;  // green on black
// A longer position keeps its first five digits: 123456 would show as 12345.
constexpr std::size_t PosTextCapacity = 5;

std::string PosText;

const Glyph* GlyphFor(std::uint8_t ch) {
  switch (ch) {
    case 'A': case 'a': return &BaseGlyphs[0];
    case 'G': case 'g': return &BaseGlyphs[1];
    case 'C': case 'c': return &BaseGlyphs[2];
    case 'T': case 't': return &BaseGlyphs[3];
    default: return nullptr;
  }
}

}  // namespace

void OpenBaseWindow() {
  screen::OpenWindow(55, 9, 80, 19, "Base", 112, 7);
  screen::CurAttr = InteriorAttr;
  screen::ClearView();
}

// The position ends in interior column 14 for up to four digits; five digits
// take columns 11 to 15.
void ShowBase(std::uint8_t ch) {
  // For position 42: ten blanks, two more to fill four columns, then the digits in columns 13 and
  // 14.
  screen::WriteText("          ");
  PosText = core::IntToText(core::CurPos, PosTextCapacity);
  if (PosText.size() <= 3) screen::WriteText(std::string(4 - PosText.size(), ' '));
  screen::WriteText(PosText);
  screen::WriteText(" ");
  screen::NewLine();
  screen::NewLine();
  if (const Glyph* glyph = GlyphFor(ch)) {
    for (std::string_view line : *glyph) {
      screen::WriteText(line);
      screen::NewLine();
    }
  }
  // With Q, SpeakBase runs no program; the panel holds for 100 ms here instead.
  if (core::SpeakText == "Q") screen::WaitMs(100);
}

}  // namespace panel
