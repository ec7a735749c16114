#include "commands/files/unsaved.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <utility>

#include "commands/files/emergency.h"
#include "commands/files/forms.h"
#include "editor/editor.h"
#include "platform/fileio.h"
#include "platform/localetext.h"

namespace files {

namespace {

constexpr int MaxTries = 1000;  // files kept within the same second

std::optional<KeptSequence> Kept;
// The sequence (SequenceNow) last shown as one that could not be kept anywhere.
std::optional<std::string> ToldNotKept;

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// unsaved-2024-05-01-093000.txt for a sequence kept then; the same second
// again gets -2, -3 ... before the ".txt".
std::string TitleAt(std::time_t when, int n) {
  std::tm local{};
  std::array<char, 32> stamp{};
  if (::localtime_r(&when, &local) == nullptr ||
      std::strftime(stamp.data(), stamp.size(), "%Y-%m-%d-%H%M%S", &local) == 0)
    stamp = {'0'};
  return "unsaved-" + std::string(stamp.data()) + (n > 1 ? "-" + std::to_string(n) : "") + ".txt";
}

// What would be kept: the width and the cells up to the end.
std::string SequenceNow() {
  const auto end = static_cast<std::size_t>(std::clamp<std::int32_t>(core::EndPos, 0, core::SeqCapacity));
  return std::to_string(core::LineWidth) + ":" + std::string(core::SeqBuffer.begin(), core::SeqBuffer.begin() + end);
}

// Writes the sequence to a new file in the state folder: the error of the
// folder, or of the file, when it cannot be.
std::string KeepInFolder(KeptSequence& kept) {
  platform::PrivateFolder folder = platform::OpenPrivateFolder(kept.Folder);
  if (folder.Foreign) return "the folder is another user's";
  if (folder.Errno) {
    kept.Errno = folder.Errno;
    return platform::WriteOutcome{folder.Errno}.Reason();
  }
  const std::time_t now = std::time(nullptr);
  for (int n = 1; n <= MaxTries; ++n) {
    const std::string title = TitleAt(now, n);
    const std::string path = kept.Folder + "/" + title;
    const platform::WriteOutcome outcome = platform::CreatePrivateFile(
        folder.Fd.Get(), title, SelfForm(core::SeqBuffer, core::EndPos, core::LineWidth, path));
    if (outcome.Ok()) {
      kept.Path = path;
      return {};
    }
    kept.Errno = outcome.Errno;
    if (!outcome.NameTaken) return outcome.Reason();
  }
  return platform::WriteOutcome{kept.Errno}.Reason();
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
  KeptSequence kept{{}, UnsavedFolder(), {}, 0};
  kept.FolderError = kept.Folder.empty() ? "neither XDG_STATE_HOME nor HOME is set" : KeepInFolder(kept);
  if (!kept.FolderError.empty()) {
    // As the emergency save does: the current folder, then the home folder.
    int error = 0;
    if (std::optional<std::string> saved = WriteEmergencyFile(error))
      kept.Path = *saved;
    else if (kept.Errno == 0)
      kept.Errno = error;
  }
  if (!kept.Path.empty()) {
    kept.Errno = 0;
    core::Unsaved = false;
  }
  return kept;
}

std::string KeptReport(const KeptSequence& kept) {
  std::string report;
  if (!kept.FolderError.empty()) {
    report = kept.Folder.empty() ? "nucleopad: no folder for the unsaved sequence: "
                                 : "nucleopad: the unsaved sequence could not be kept in " +
                                       platform::ShownInMessage(kept.Folder) + ": ";
    report += kept.FolderError + "\n";
    if (kept.Path.empty()) return report + "nucleopad: nor anywhere else: the unsaved sequence is lost";
  }
  return report + "nucleopad: the unsaved sequence is kept in " + platform::ShownInMessage(kept.Path) +
         "; open it with: nucleopad " + (kept.Path.starts_with('-') ? "-- " : "") +
         platform::ShellWordInMessage(kept.Path);
}

platform::WriteOutcome KeepBeforeQuit() {
  Kept = KeepUnsaved();
  if (!Kept || !Kept->Path.empty()) return {};
  // Told once that these very bases cannot be kept, the user who quits again
  // leaves without them: nothing can be written, and no one is held.
  const std::string bases = SequenceNow();
  if (ToldNotKept == bases) return {};
  ToldNotKept = bases;
  const int error = Kept->Errno != 0 ? Kept->Errno : EIO;
  Kept.reset();  // the editor goes on; nothing is to be reported
  return {error};
}

void KeepOnLeaving() { Kept = KeepUnsaved(); }

void ResetKept() {
  Kept.reset();
  ToldNotKept.reset();
}

std::optional<KeptSequence> TakeKept() { return std::exchange(Kept, std::nullopt); }

void ReportKept() {
  if (std::optional<KeptSequence> kept = TakeKept()) std::fprintf(stderr, "%s\n", KeptReport(*kept).c_str());
}

}  // namespace files
