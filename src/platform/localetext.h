// Text in the encoding of the user's locale (LC_CTYPE as the process has set
// it): which characters it can show, the code-page-437 cells written as
// plain text in it, and names made safe to print in a message.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace platform {

// The character in the locale's encoding; empty where it has none.
std::string InLocaleEncoding(char32_t character);

// Whether the locale's encoding has the character.
bool LocaleCanShow(char32_t character);

// The text each code-page-437 code is written as on a plain line of text:
// its character in the locale's encoding where the locale has it, else the
// stand-in the screen would show (platform/cellstyle.h). No text holds a
// control character.
std::array<std::string, 256> CellTexts();
// Cells as that text, one after another.
std::string CellsAsText(std::string_view cells);

// A name as it may stand in a one-line message on a terminal: every byte of
// a control character (C0, DEL, or C1, such as the introducer U+009B) and
// every byte that is no character in the locale shown as \xNN, the rest as
// it is.
std::string ShownInMessage(std::string_view word);

// A word (a path, say) as one word a shell takes back as it is, and as it
// may stand in a message: as it is when it needs no quoting, else quoted
// ('...'), with what ShownInMessage escapes written as $'\xNN'.
std::string ShellWordInMessage(std::string_view word);

}  // namespace platform
