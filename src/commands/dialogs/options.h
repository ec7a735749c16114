// The options dialog: speech on or off, bases per line, speed and volume.
#pragma once

namespace dialogs {

void OptionDialog();

}  // namespace dialogs
