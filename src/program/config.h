// The user's configuration file, $XDG_CONFIG_HOME/nucleopad/nucleopad.conf
// (else ~/.config/nucleopad/nucleopad.conf): lines of "key = value", blank
// lines and lines starting with "#" left aside. A key given twice takes its
// last value; values that are names are read without regard to case. A key
// the editor does not know is left aside with a warning, so that a file
// written for a later version still serves; a value a key cannot take makes
// the file wrong. Read before the terminal is touched, as the command line
// is, which reads its --say, --speak and --keys values with the same keys.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "speech/protocol/forms.h"

namespace core {

// What the editor speaks: the bases typed, as it always has; everything a
// user needs to hear; or, at first, nothing (the options' Speak answer
// offered is Q).
enum class Speaking : std::uint8_t { Typed, All, Off };

// Which keys the editor takes: the original's, or those and the editing keys.
enum class KeySet { Original, Editing };

struct Settings {
  std::optional<speech::protocol::SpokenForm> Say;
  std::optional<Speaking> Speak;
  // The answers the options dialog offers, as they are to stand in the option texts.
  std::optional<std::string> Window, Speed, Volume;
  std::optional<bool> Ask;        // the options asked at start-up
  std::optional<bool> Interrupt;  // a key typed ends the sound playing
  std::optional<KeySet> Keys;
  friend bool operator==(const Settings&, const Settings&) = default;
};

// One key: its name, what its value must be (for the message), and how the
// value is read into the settings (false when it is no value of the key).
struct SettingKey {
  std::string_view Name;
  std::string_view MustBe;
  bool (*Take)(std::string_view value, Settings& into);
};

// The key of that name (exactly), or none.
const SettingKey* FindKey(std::string_view name);

struct ConfigRead {
  Settings Read;
  std::string Error;                  // one line naming the file (and the line), when it cannot be used
  std::vector<std::string> Warnings;  // one line each, naming the file and the line of a key left aside
};

// Where the file is looked for; empty when neither XDG_CONFIG_HOME (an
// absolute path) nor HOME says.
std::string ConfigPath();

// The settings of the file at path: none when there is no such file.
ConfigRead ReadConfig(const std::string& path);

// The settings of the text of a file, path naming it in the error.
ConfigRead ParseConfig(std::string_view text, const std::string& path);

// Each setting of over where it is given, else under's.
Settings Merged(const Settings& over, const Settings& under);

// The spoken form PLAYMODL_SAY names (its name read as the file's say is),
// as a setting; error says why when it names none.
Settings FromEnvironment(std::string& error);

// The settings put in force, each as the editor has always been where none
// is given: the spoken form handed to every speech program started, what
// is spoken, the options dialog's defaults and whether it is asked at
// start-up.
void UseSettings(const Settings& settings);

}  // namespace core
