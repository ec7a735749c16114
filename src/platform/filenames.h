// File names where the editor meets the file system. The editor holds a
// name as it holds cells, in code page 437, as it was typed and is shown;
// the file system holds it in the encoding of the locale (LC_CTYPE, which
// the terminal backend takes from the environment as it opens).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The path a typed name stands for: each of its characters in the locale's
// encoding, and a leading "~/" read as $HOME/ when HOME is set. Nothing else
// is expanded. Nothing when the locale has no bytes for one of its characters.
std::optional<std::string> PathOfTypedName(std::string_view typed);

// A path as the editor shows it, in code page 437: nothing when one of its
// characters is not in the locale's encoding or not in the code page, or
// when the name shown would not stand for this same path again.
std::optional<std::string> TypedNameOfPath(std::string_view path);

}  // namespace platform
