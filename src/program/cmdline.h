// The editor's command line: nucleopad [--help] [--version] [--] [FILE].
// Read before the terminal is touched, so that what it prints goes to a
// terminal still as it was.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace core {

struct CommandLine {
  enum class Action { Edit, Help, Version, Usage };
  Action Do = Action::Edit;
  std::optional<std::string> File;  // Edit: the sequence to open, if one is named
  std::string Error;                // Usage: what is wrong, one line
};

// The words after the program's name, read from the left: --help and
// --version act when they are reached; after "--" every word is a file name;
// a word starting with "-" (but "-" itself) is an option; one file at most.
CommandLine ParseCommandLine(std::span<const std::string_view> words);

// A word as it may stand in a one-line message: control characters shown as
// \xNN, everything else as it is.
std::string Shown(std::string_view word);

// For --help, on standard output: the usage, the keys in brief.
std::string HelpText();
// For --version: the program's name and version.
std::string VersionText();
// After an error, on standard error.
std::string UsageText();

}  // namespace core
