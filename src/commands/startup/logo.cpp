#include "commands/startup/logo.h"

#include <span>

#include "screen/console.h"
#include "screen/windows.h"

namespace startup {

const std::array<std::string_view, 25> LogoLines = {
    "                                    ",
    "                              ===   ",
    "                            == ==   ",
    "                           ==  ==   ",
    "                          =======   ",
    "                         ==    ==   ",
    "                       =====  ====  ",
    "                           ======   ",
    "                          ==        ",
    "                         ==         ",
    "                        ==  ======  ",
    "                       ==    = ==   ",
    "                       ======= ==   ",
    "                           ======   ",
    "                          ==        ",
    "                         ==         ",
    "                        ==          ",
    "                       ==           ",
    "                       ==========   ",
    "                          ==========",
    "                             ==     ",
    "                            ==      ",
    "                           ==       ",
    "                          ==        ",
    "                         ==         ",
};

const std::array<std::string_view, 6> WelcomeLines = {
    "                       ",
    "  \\__/   Nucleopad     ",
    "  /::\\   DNA sequence  ",
    "  \\--/   editor, typed ",
    "  /__\\   and spoken    ",
    "  |  |   made on Linux ",
};

const std::array<std::string_view, 3> CreditTexts = {
    "  Nucleopad developers  ",
    "  Help: see README.md   ",
    "  Sequence tools, 2026 ",
};

namespace {

// Each line but the last is followed by a line end.
void WriteLines(std::span<const std::string_view> lines) {
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    screen::WriteText(lines[i]);
    screen::NewLine();
  }
  screen::WriteText(lines.back());
}

}  // namespace

// The lines go to the cursor of the current viewport; as the editor starts,
// that is the bottom row of the whole screen, so each line end scrolls the
// logo up into place.
void DrawLogo() {
  screen::SetForeground(1);
  WriteLines(LogoLines);
}

// The interior has five rows, so the blank first line scrolls out of sight.
void ShowWelcome() {
  screen::OpenWindow(55, 2, 80, 8, "WELCOME", 112, 7);
  screen::CurAttr = 4;
  screen::ClearView();
  WriteLines(WelcomeLines);
}

// The first two texts fill a row each and wrap; none ends its line.
void ShowCredits() {
  screen::OpenWindow(55, 20, 80, 24, "", 14, 28);
  screen::CurAttr = 14;
  screen::ClearView();
  for (std::string_view text : CreditTexts) screen::WriteText(text);
}

}  // namespace startup
