// The emergency save: when the editor is ended from outside (its terminal
// closed, a shutdown) with bases not yet saved, the sequence is written in
// SelfForm to a new file, readable by the user alone (0600), so nothing
// typed is lost.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace files {

// The name of the first free file nucleopad.save, nucleopad.save.1, ... in
// the current folder, else in the home folder, written with the sequence;
// nothing when there was nothing to save or no file could be written.
std::optional<std::string> EmergencySave();
// The same file written whatever was saved before, for the unsaved sequence
// kept at the end when its own folder cannot take it: the name, or nothing
// and the errno of the last failure in error.
std::optional<std::string> WriteEmergencyFile(int& error);

// Saves, and names the file on standard error (or says it could not be written).
void SaveAndReport();
// The report alone, for a save made earlier (saved is EmergencySave's answer).
void ReportSave(const std::optional<std::string>& saved);

// The emergency save when the editor crashes, for the crash handler
// (platform::signals::SetCrashSave): the file EmergencySave would write, made
// with async-signal-safe calls only, on memory that PrepareCrashSave has set
// up (the home folder's name) and fixed buffers; nothing is allocated. The
// report line (what SaveAndReport would print) goes into report, cut to
// capacity; returns its length.
void PrepareCrashSave();
std::size_t CrashSave(char* report, std::size_t capacity);

}  // namespace files
