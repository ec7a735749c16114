// The unsaved sequence kept at the end: when the editor is left with bases
// typed or replaced since the last save that succeeded (Esc or Alt-X, then
// an empty name), they are written in SelfForm to unsaved.txt in the user's
// state folder, replacing the one kept before, readable by the user alone.
#pragma once

#include <optional>
#include <string>

namespace files {

// $XDG_STATE_HOME/nucleopad when XDG_STATE_HOME is an absolute path, else
// $HOME/.local/state/nucleopad; empty when neither is known.
std::string UnsavedFolder();

struct KeptSequence {
  std::string Path;   // the file written, or the one that could not be
  std::string Error;  // empty when it was written
};

// Nothing when nothing is unsaved.
std::optional<KeptSequence> KeepUnsaved();

// The one line that says where the sequence is and how to open it, or why
// it could not be kept.
std::string KeptReport(const KeptSequence& kept);

// Keeps the unsaved sequence and says so on standard error; silent when
// there is nothing unsaved. For after the terminal has been given back.
void KeepUnsavedAndReport();

}  // namespace files
