// The options dialog: speech on or off, bases per line, speed and volume.
#pragma once

#include <string>

namespace dialogs {

// The answers Enter takes (and every answer that is not a valid one), as
// the dialog's Default lines name them: Speak Y (or Q), Window 4, Speed 25,
// Volume 100, unless the configuration file gives others.
struct OptionDefaults {
  std::string Speak = "Y";
  std::string Width = "4";
  std::string Speed = "25";
  std::string Volume = "100";
};
extern OptionDefaults Defaults;
// Whether the options are asked at start-up; when not, the defaults are taken.
extern bool AskAtStart;

void OptionDialog();
// At start-up: the dialog, or the defaults without it.
void StartOptions();

}  // namespace dialogs
