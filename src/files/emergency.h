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

// For the terminal's end: saves, and after anything but a hangup (when the
// terminal is gone) gives the terminal back and names the file on standard error.
void SaveOnTermination(int signal);

}  // namespace files
