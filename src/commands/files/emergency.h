// The emergency save: when the editor is ended from outside (its terminal
// closed, a shutdown) with bases not yet saved, the sequence is written in
// SelfForm to a new file, so nothing typed is lost.
#pragma once

#include <optional>
#include <string>

namespace files {

// The name of the first free file nucleopad.save, nucleopad.save.1, ... in
// the current folder, else in the home folder, written with the sequence;
// nothing when there was nothing to save or no file could be written.
std::optional<std::string> EmergencySave();

// Saves, and names the file on standard error (or says it could not be written).
void SaveAndReport();

}  // namespace files
