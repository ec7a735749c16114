#include "commands/files/unsaved.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "commands/files/forms.h"
#include "editor/editor.h"
#include "platform/fileio.h"

namespace files {

namespace {

constexpr std::string_view FileTitle = "unsaved.txt";

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The path as one word for a shell, quoted only when it has to be.
std::string ShellWord(const std::string& path) {
  bool plain = !path.empty() && path.front() != '-';
  for (char c : path) {
    bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                std::string_view("/._-+,:@%=").find(c) != std::string_view::npos;
    plain = plain && safe;
  }
  if (plain) return path;
  std::string word = "'";
  for (char c : path) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  word += "'";
  return path.front() == '-' ? "-- " + word : word;
}

}  // namespace

std::string UnsavedFolder() {
  // Relative paths in the XDG variables are to be ignored.
  if (std::string state = Variable("XDG_STATE_HOME"); state.starts_with('/')) return state + "/nucleopad";
  if (std::string home = Variable("HOME"); !home.empty()) return home + "/.local/state/nucleopad";
  return {};
}

std::optional<KeptSequence> KeepUnsaved() {
  if (!core::Unsaved) return std::nullopt;
  const std::string folder = UnsavedFolder();
  if (folder.empty()) return KeptSequence{{}, "neither XDG_STATE_HOME nor HOME is set"};
  KeptSequence kept{folder + "/" + std::string(FileTitle), {}};
  if (int error = platform::MakePrivateFolders(folder)) {
    kept.Error = platform::WriteOutcome{error}.Reason();
    return kept;
  }
  platform::WriteOutcome outcome =
      platform::WritePrivateFile(kept.Path, SelfForm(core::SeqBuffer, core::EndPos, core::LineWidth, kept.Path));
  if (outcome.Ok())
    core::Unsaved = false;
  else
    kept.Error = outcome.Reason();
  return kept;
}

std::string KeptReport(const KeptSequence& kept) {
  if (kept.Path.empty()) return "nucleopad: the unsaved sequence could not be kept: " + kept.Error;
  if (!kept.Error.empty())
    return "nucleopad: the unsaved sequence could not be kept in " + kept.Path + ": " + kept.Error;
  return "nucleopad: the unsaved sequence is kept in " + kept.Path + "; open it with: nucleopad " +
         ShellWord(kept.Path);
}

void KeepUnsavedAndReport() {
  if (std::optional<KeptSequence> kept = KeepUnsaved())
    std::fprintf(stderr, "%s\n", KeptReport(*kept).c_str());
}

}  // namespace files
