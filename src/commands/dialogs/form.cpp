// The form dialog. Only an exact "2" chooses PureForm; every other answer,
// the empty one included, goes back to SelfForm rather than keeping the
// previous choice. Its answer also ends the form an opened file was read
// in: from then on saves write the form chosen. With everything spoken, the
// question is said, and the form taken.
#include "commands/dialogs/form.h"

#include "commands/files/formats.h"
#include "commands/panel/basepanel.h"
#include "commands/panel/hearing.h"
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
  panel::SayWords("select form: 1, self form, 2, pure form");
  core::FormText = screen::ReadLine(core::OptionTextCapacity);
  // Assigned as one character: GCC 12 misreads the literal form as an overlapping copy.
  if (core::FormText != "2") core::FormText.assign(1, '1');
  panel::SayWords(core::FormText == "2" ? "pure form" : "self form");
  files::FormChosen();
  screen::CloseWindow();
}

}  // namespace dialogs
