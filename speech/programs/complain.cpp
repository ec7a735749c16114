/*
 * Writes the programs' error line and makes names fit to stand in it, decoding them character by
 * character. Complain escapes nothing itself, so a doubtful name has to go through Shown first.
 */
#include "speech/programs/complain.h"

#include <array>
#include <cstdio>
#include <cwchar>
#include <cwctype>

namespace speech::programs {

void Complain(const std::string& message) { std::fprintf(stderr, "PLAYMODL: %s\n", message.c_str()); }

std::string Shown(std::string_view name) {
  std::string out;
  std::mbstate_t state{};
  while (!name.empty()) {
    wchar_t character = 0;
    std::size_t length = std::mbrtowc(&character, name.data(), name.size(), &state);
    // mbrtowc reports errors as (size_t)-1 and -2, both larger than the name's size, so one
    // comparison catches them.
    bool shown = length != 0 && length <= name.size() && !std::iswcntrl(static_cast<wint_t>(character));
    if (length == 0 || length > name.size()) {
      // A null byte, or no character here (or the name ends inside one): this byte alone.
      length = 1;
      // A failed or half-read character leaves a state the next byte must not be decoded with.
      state = {};
    }
    if (shown) {
      out += name.substr(0, length);
    } else {
      for (char c : name.substr(0, length)) {
        std::array<char, 8> hex{};
        std::snprintf(hex.data(), hex.size(), "\\x%02X", static_cast<unsigned char>(c));
        out += hex.data();
      }
    }
    name.remove_prefix(length);
  }
  return out;
}

}  // namespace speech::programs
