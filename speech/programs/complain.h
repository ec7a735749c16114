// The programs' one line on standard error: "PLAYMODL: " and what went wrong.
#pragma once

#include <string>
#include <string_view>

namespace speech::programs {

void Complain(const std::string& message);

// A name (a path) as it may stand in that line on a terminal: every byte of
// a control character (C0, DEL, or C1, such as the introducer U+009B) and
// every byte that is no character in the locale (LC_CTYPE as the process
// has set it) shown as \xNN, the rest as it is.
std::string Shown(std::string_view name);

}  // namespace speech::programs
