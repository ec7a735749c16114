// The names of the spoken forms.
#include "speech/protocol/forms.h"

#include <array>
#include <cstdlib>

namespace speech::protocol {

namespace {

// Turns spoken forms into names and back through one table indexed by the enum's value, so its
// order must match SpokenForm's.
constexpr std::array<std::string_view, 3> Names = {"letters", "clear", "nato"};

}  // namespace

std::string_view FormName(SpokenForm form) { return Names.at(static_cast<std::size_t>(form)); }

std::optional<SpokenForm> FormNamed(std::string_view name) {
  for (std::size_t i = 0; i < Names.size(); ++i) {
    if (Names[i] == name) return static_cast<SpokenForm>(i);
  }
  return std::nullopt;
}

std::optional<SpokenForm> FormAsked() {
  const char* text = std::getenv(FormVariable);
  // Set but empty counts as unset; matching is exact, so "NATO" gives nothing.
  if (text == nullptr || *text == '\0') return SpokenForm::Letters;
  return FormNamed(text);
}

}  // namespace speech::protocol
