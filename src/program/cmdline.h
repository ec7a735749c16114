// The editor's command line: nucleopad [-h|--help] [--version] [--] [FILE],
// nucleopad --read [--from N] [--group N] [--speed S] [--volume V] [--] FILE,
// nucleopad --verify FIRST [--] [FILE],
// nucleopad --compare [--aloud [--speed S] [--volume V]] [--] FIRST SECOND, and
// nucleopad --resolve [--speed S] [--volume V] [--] FIRST SECOND RESULT;
// --say FORM goes with any of them, --keys KEYS with the editor (--verify
// included).
// Read before the terminal is touched, so that what it prints goes to a
// terminal still as it was.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "commands/readback/readback.h"
#include "speech/protocol/forms.h"

namespace core {

// Which keys the editor takes: the original's, or those and the editing keys.
enum class KeySet { Original, Editing };
inline constexpr std::string_view KeySetNames = "original or editing";
// The key set of a name as --keys and the configuration file give it.
std::optional<KeySet> KeySetNamed(std::string_view name);

struct CommandLine {
  enum class Action { Edit, Read, Verify, Compare, Resolve, Help, Version, Usage };
  Action Do = Action::Edit;
  std::optional<std::string> File;  // Edit: the sequence to open, if one is named; Read: the sequence
  std::string Error;                // Usage: what is wrong, one line
  readback::ReadOptions Read;       // Read: from where, in groups of how many, how fast and loud
  std::string First;                // Verify, Compare, Resolve: the first typing (File: the second)
  std::string Result;               // Resolve: the file to write
  bool Aloud = false;               // Compare: the differences heard, in Read's voice (Resolve: always)
  std::optional<speech::protocol::SpokenForm> Say;  // how the speech program is to say the bases, if given
  std::optional<KeySet> Keys;                       // Edit, Verify: the keys the editor takes, if given
};

// The words after the program's name, read from the left: -h or --help and
// --version act when they are reached; after "--" every word is a file name;
// a word starting with "-" (but "-" itself) is an option; one file at most.
// The options of --read take their value as the next word or after "=";
// --speed and --volume are read as the options dialog reads them, within its
// ranges, and reach the speech program as given. --say and --keys take
// their value so too.
CommandLine ParseCommandLine(std::span<const std::string_view> words);

// A word as it may stand in a one-line message: control characters (C1 ones
// too) and bytes that are no character in the locale shown as \xNN,
// everything else as it is.
std::string Shown(std::string_view word);

// For --help, on standard output: the usage, every option on a line of its
// own, the keys in brief.
std::string HelpText();
// For --version: the program's name and version.
std::string VersionText();
// After an error, on standard error: the same usage lines.
std::string UsageText();

}  // namespace core
