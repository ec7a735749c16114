#include "platform/localetext.h"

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
    std::snprintf(hex.data(), hex.size(), "\\x%02X", static_cast<unsigned char>(c));
    out += hex.data();
  }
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
  std::mbstate_t state{};
  while (!word.empty()) {
    wchar_t character = 0;
    std::size_t length = std::mbrtowc(&character, word.data(), word.size(), &state);
    if (length == 0) length = 1;  // a null byte: a control character of one byte
    if (length > word.size()) {
      // No character here (or the name ends inside one): this byte alone.
      state = {};
      AddEscaped(out, word.substr(0, 1));
      word.remove_prefix(1);
      continue;
    }
    const std::string_view bytes = word.substr(0, length);
    if (character == 0 || std::iswcntrl(static_cast<wint_t>(character)))
      AddEscaped(out, bytes);
    else
      out += bytes;
    word.remove_prefix(length);
  }
  return out;
}

}  // namespace platform
