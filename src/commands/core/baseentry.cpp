// The order matters: the echo goes into the Sequence window before the Base
// window opens over it, and CurPos advances only after the panel and the
// speech, so the panel shows the position of the base just typed.
#include "commands/core/baseentry.h"

#include "commands/core/cursor.h"
#include "commands/editing/editkeys.h"
#include "commands/panel/basepanel.h"
#include "commands/panel/speech.h"
#include "editor/editor.h"
#include "screen/console.h"
#include "screen/windows.h"

namespace core {

void EnterBase(std::uint8_t c) {
  if (c == ' ') return;
  // The cursor commands may move CurPos anywhere; a base goes only into a cell.
  if (!InBuffer(CurPos)) {
    ErrorBeep();
    return;
  }
  if (EditingKeys) {
    editing::TypeBase(c);
    return;
  }
  CapacityWarning();
  SeqBuffer[CurPos - 1] = c;
  CellChanges.push_back({CurPos, 1, 1});
  Unsaved = true;
  RedrawGutter();
  screen::WriteChar(c);
  panel::OpenBaseWindow();
  panel::ShowBase(c);
  panel::SpeakBase(c);
  screen::CloseWindow();
  CurPos = static_cast<std::int16_t>(CurPos + 1);
  if (static_cast<std::int32_t>(CurPos) > EndPos)
    EndPos = CurPos;
  else
    ErrorBeep();
}

}  // namespace core
