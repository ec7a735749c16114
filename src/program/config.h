// The user's configuration file, $XDG_CONFIG_HOME/nucleopad/nucleopad.conf
// (else ~/.config/nucleopad/nucleopad.conf): lines of "key = value", blank
// lines and lines starting with "#" left aside. Its keys are "say", the
// spoken form, and "keys", the keys the editor takes; a key given twice
// takes its last value. Read before the terminal is touched, as the command
// line is.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "program/cmdline.h"
#include "speech/protocol/forms.h"

namespace core {

struct Settings {
  std::optional<speech::protocol::SpokenForm> Say;
  std::optional<KeySet> Keys;
};

struct ConfigRead {
  Settings Read;
  std::string Error;  // one line naming the file (and the line), when it cannot be used
};

// Where the file is looked for; empty when neither XDG_CONFIG_HOME (an
// absolute path) nor HOME says.
std::string ConfigPath();

// The settings of the file at path: none when there is no such file.
ConfigRead ReadConfig(const std::string& path);

// The settings of the text of a file, path naming it in the error.
ConfigRead ParseConfig(std::string_view text, const std::string& path);

}  // namespace core
