#include "commands/files/emergency.h"

#include <cstdio>
#include <cstdlib>

#include "commands/files/forms.h"
#include "editor/editor.h"
#include "platform/atomicfile.h"

namespace files {

namespace {

constexpr int MaxTries = 1000;

// Tries nucleopad.save, .1, .2 ... in one folder; never replaces a file.
std::optional<std::string> SaveIn(const std::string& folder) {
  for (int n = 0; n < MaxTries; ++n) {
    std::string name = folder + "nucleopad.save" + (n == 0 ? "" : "." + std::to_string(n));
    std::string bytes = SelfForm(core::SeqBuffer, core::EndPos, core::LineWidth, name);
    WriteOutcome outcome = WriteWholeFile(name, bytes, WriteMode::CreateNew);
    if (outcome.Ok()) return name;
    if (!outcome.NameTaken) return std::nullopt;  // another name would fail just the same
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> EmergencySave() {
  if (!core::Unsaved) return std::nullopt;
  std::optional<std::string> saved = SaveIn("");
  const char* home = std::getenv("HOME");
  if (!saved && home && *home) saved = SaveIn(std::string(home) + "/");
  if (saved) core::Unsaved = false;
  return saved;
}

void SaveAndReport() {
  if (std::optional<std::string> saved = EmergencySave())
    std::fprintf(stderr, "nucleopad: the unsaved sequence was written to %s\n", saved->c_str());
  else if (core::Unsaved)
    std::fprintf(stderr, "nucleopad: the unsaved sequence could not be written anywhere\n");
}

}  // namespace files
