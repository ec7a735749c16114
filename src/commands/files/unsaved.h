// The unsaved sequence kept at the end: when the editor is left with bases
// typed or replaced since the last save that succeeded (Esc or Alt-X, then
// an empty name), they are written in SelfForm to a new file of their own in
// the user's state folder, named by the time (unsaved-2024-05-01-093000.txt),
// readable by the user alone; no file kept before is ever replaced. Where the
// state folder cannot take them (another user's, a full or read-only disk)
// they go where the emergency save puts its file; where nothing can be
// written the editor does not quit at once.
#pragma once

#include <optional>
#include <string>

#include "platform/atomicfile.h"

namespace files {

// $XDG_STATE_HOME/nucleopad when XDG_STATE_HOME is an absolute path, else
// $HOME/.local/state/nucleopad; empty when neither is known.
std::string UnsavedFolder();

struct KeptSequence {
  std::string Path;         // the file that holds the sequence; empty when none could be written
  std::string Folder;       // the state folder; empty when none is known
  std::string FolderError;  // why the sequence is not in the state folder; empty when it is
  int Errno = 0;            // when nothing could be written: the first failure
};

// Keeps the unsaved sequence; nothing when nothing is unsaved.
std::optional<KeptSequence> KeepUnsaved();

// The lines (joined by "\n", no final one) that say where the sequence is
// and how to open it, and why not in the state folder where it is not.
std::string KeptReport(const KeptSequence& kept);

// For save-and-quit with an empty name: keeps the unsaved sequence and holds
// what was kept for ReportKept. A failure when it could not be written
// anywhere, for the Base window; then the editor is not to quit. Quitting
// again with the same sequence after that succeeds: the user has been told,
// and ReportKept says it is lost.
platform::WriteOutcome KeepBeforeQuit();

// For leaving where no window can show a failure (Esc behind the notice of a
// terminal too small): keeps the unsaved sequence for ReportKept, which says
// it is lost when it could not be written anywhere.
void KeepOnLeaving();

// A run of the editor starts with nothing kept and nothing told.
void ResetKept();
// What KeepBeforeQuit kept, handed over once.
std::optional<KeptSequence> TakeKept();
// Says on standard error what KeepBeforeQuit kept, for after the terminal has
// been given back; silent when nothing was unsaved.
void ReportKept();

}  // namespace files
