// File names between code page 437 and the locale. The conversion goes
// through Unicode: code page 437 to Unicode by the PC's own table, Unicode
// to the locale's bytes by the C library, which knows every encoding a
// locale may have.
#include "platform/filenames.h"

#include <cstdint>
#include <cstdlib>
#include <cwchar>

#include "pc/cp437.h"
#include "platform/localetext.h"

namespace platform {

namespace {

constexpr std::string_view HomePrefix = "~/";
constexpr auto NoCharacter = static_cast<std::size_t>(-1);
constexpr auto Incomplete = static_cast<std::size_t>(-2);

std::optional<std::string> InLocale(std::string_view codes) {
  std::string bytes;
  for (char code : codes) {
    const std::string one = InLocaleEncoding(pc::Cp437ToUnicode(static_cast<std::uint8_t>(code)));
    if (one.empty()) return std::nullopt;
    bytes += one;
  }
  return bytes;
}

std::optional<std::string> InCodePage(std::string_view bytes) {
  std::string codes;
  std::mbstate_t state{};
  while (!bytes.empty()) {
    wchar_t wc = 0;
    const std::size_t n = std::mbrtowc(&wc, bytes.data(), bytes.size(), &state);
    if (n == 0 || n == NoCharacter || n == Incomplete) return std::nullopt;
    const std::optional<std::uint8_t> code = pc::Cp437FromUnicode(static_cast<char32_t>(wc));
    if (!code) return std::nullopt;
    codes += static_cast<char>(*code);
    bytes.remove_prefix(n);
  }
  return codes;
}

}  // namespace

std::optional<std::string> PathOfTypedName(std::string_view typed) {
  const char* home = std::getenv("HOME");
  if (typed.starts_with(HomePrefix) && home != nullptr && *home != '\0') {
    std::optional<std::string> rest = InLocale(typed.substr(HomePrefix.size()));
    if (!rest) return std::nullopt;
    return std::string(home) + "/" + *rest;
  }
  return InLocale(typed);
}

std::optional<std::string> TypedNameOfPath(std::string_view path) {
  std::optional<std::string> shown = InCodePage(path);
  // Codes that draw as pictures (1 to 31, 127) come from other characters
  // than the controls of the same number, and a leading "~/" would be read
  // as the home folder: such a name leads elsewhere.
  if (!shown || PathOfTypedName(*shown) != path) return std::nullopt;
  return shown;
}

}  // namespace platform
