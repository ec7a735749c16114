// The form dialog. Only an exact "2" chooses PureForm; every other answer,
// the empty one included, goes back to SelfForm rather than keeping the
// previous choice.
#include "commands/dialogs/form.h"

#include "commands/panel/basepanel.h"
#include "editor/editor.h"
#include "screen/console.h"
#include "screen/windows.h"

namespace dialogs {

void FormDialog() {
  panel::OpenBaseWindow();
  for (const char* line : {"Default Form   =   1", "", "1. SPINDLEX SelfForm", "2. ASCII    PureForm", ""}) {
    screen::WriteText(line);
    screen::NewLine();
  }
  screen::WriteText("Select  Form   ==>  ");
  core::FormText = screen::ReadLine(core::OptionTextCapacity);
  // Assigned as one character: GCC 12 misreads the literal form as an overlapping copy.
  if (core::FormText != "2") core::FormText.assign(1, '1');
  screen::CloseWindow();
}

}  // namespace dialogs
