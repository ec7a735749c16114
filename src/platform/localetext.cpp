#include "platform/localetext.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <cwctype>

#include "platform/cellstyle.h"

namespace platform {

namespace {

void AddEscaped(std::string& out, std::string_view bytes) {
  for (char c : bytes) {
    std::array<char, 8> hex{};
    // Without the cast a negative char would widen to eight hex digits; byte 0x9B gives \x9B.
    std::snprintf(hex.data(), hex.size(), "\\x%02X", static_cast<unsigned char>(c));
    out += hex.data();
  }
}

// Hands each character of a word to use, with whether it is one a message
// shows as it is: a control character (C0, DEL, or C1, such as the
// introducer U+009B) is not, nor is each byte that is no character in the
// locale.
template <class Use>
void ForEachCharacter(std::string_view word, Use&& use) {
  std::mbstate_t state{};
  while (!word.empty()) {
    wchar_t character = 0;
    std::size_t length = std::mbrtowc(&character, word.data(), word.size(), &state);
    if (length == 0) length = 1;  // a null byte: a control character of one byte
    if (length > word.size()) {
      // No character here (or the name ends inside one): this byte alone.
      state = {};
      use(word.substr(0, 1), false);
      word.remove_prefix(1);
      continue;
    }
    use(word.substr(0, length), character != 0 && !std::iswcntrl(static_cast<wint_t>(character)));
    word.remove_prefix(length);
  }
}

bool ShellSafe(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("/._-+,:@%=").find(c) != std::string_view::npos;
}

}  // namespace

std::string InLocaleEncoding(char32_t character) {
  std::array<char, MB_LEN_MAX> buffer{};
  std::mbstate_t state{};
  const std::size_t length = std::wcrtomb(buffer.data(), static_cast<wchar_t>(character), &state);
  if (length == static_cast<std::size_t>(-1)) return {};
  return std::string(buffer.data(), length);
}

bool LocaleCanShow(char32_t character) { return !InLocaleEncoding(character).empty(); }

std::array<std::string, 256> CellTexts() {
  const std::array<char32_t, 256> glyphs = cellstyle::TextGlyphTable(LocaleCanShow);
  std::array<std::string, 256> texts;
  for (std::size_t code = 0; code < texts.size(); ++code) texts[code] = InLocaleEncoding(glyphs[code]);
  return texts;
}

std::string CellsAsText(std::string_view cells) {
  const std::array<std::string, 256> texts = CellTexts();
  std::string out;
  for (char c : cells) out += texts[static_cast<std::uint8_t>(c)];
  return out;
}

std::string ShownInMessage(std::string_view word) {
  std::string out;
  ForEachCharacter(word, [&out](std::string_view bytes, bool shown) {
    if (shown) out += bytes;
    else AddEscaped(out, bytes);
  });
  return out;
}

// As ls quotes names for a shell: 'a b'$'\x09''c'.
std::string ShellWordInMessage(std::string_view word) {
  if (!word.empty() && std::all_of(word.begin(), word.end(), ShellSafe))
    return std::string(word);
  std::string out;
  bool quoted = false;  // inside '...'
  ForEachCharacter(word, [&](std::string_view bytes, bool shown) {
    if (shown && bytes != "'") {
      if (!quoted) out += '\'';
      out += bytes;
      quoted = true;
      return;
    }
    if (quoted) out += '\'';
    quoted = false;
    if (bytes == "'") {
      out += "\\'";
      return;
    }
    out += "$'";
    AddEscaped(out, bytes);
    out += '\'';
  });
  if (quoted) out += '\'';
  return out.empty() ? "''" : out;
}

}  // namespace platform
