// A base taken out, or a change undone or done again, is shown in a Base
// window and spoken as a typed base is, its position the cell it was at, so
// the ear follows every change as it follows typing. Whatever the editing
// keys cannot do (nothing to take out, undo or redo, a full buffer, a
// position that is no position of the sequence) gives the tick and changes
// nothing.
#include "commands/editing/editkeys.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "commands/editing/history.h"
#include "commands/editing/seqview.h"
#include "commands/panel/basepanel.h"
#include "commands/panel/hearing.h"
#include "commands/panel/speech.h"
#include "editor/editor.h"
#include "pc/numbers.h"
#include "screen/console.h"
#include "screen/windows.h"

namespace editing {

bool Inserting = false;

namespace {

// Inserting is marked in the blank end of the hot-key line, which nothing
// else writes, in the line's own colours.
constexpr int MarkCol = 76;  // 0-based screen column and row
constexpr int MarkRow = 24;
constexpr std::string_view Mark = "INS";
constexpr std::uint8_t MarkAttr = 118;  // brown on light grey

constexpr std::size_t PositionCapacity = 5;

std::uint8_t CellOf(std::int32_t pos) { return core::SeqBuffer[static_cast<std::size_t>(pos - 1)]; }

void ShowMark() {
  for (std::size_t i = 0; i < Mark.size(); ++i)
    screen::CellAt(MarkCol + static_cast<int>(i), MarkRow) = {static_cast<std::uint8_t>(Inserting ? Mark[i] : ' '),
                                                               MarkAttr};
}

void TwoNotes(int first, int second) {
  screen::StartTone(first);
  screen::WaitMs(InsertNoteMs);
  screen::StartTone(second);
  screen::WaitMs(InsertNoteMs);
  screen::StopTone();
}

// Shown with its position (CurPos) and spoken while its large letter stands;
// a blank has nothing to say.
void SayBase(std::uint8_t c) {
  panel::OpenBaseWindow();
  panel::ShowBase(c);
  if (c != ' ') panel::SpeakBase(c);
  screen::CloseWindow();
}

void MoveTo(std::int32_t pos) {
  core::CurPos = static_cast<std::int16_t>(pos);
  ShowSequence(pos);
}

void PageBy(std::int32_t pages) {
  const std::int32_t lines = pages * ViewLines();
  const std::int32_t target = std::clamp<std::int32_t>(core::CurPos + lines * core::LineWidth, 1, core::EndPos);
  ScrollView(lines);
  MoveTo(target);
}

// The cursor to the cell of the change, and the base now there said.
void ShowChange(std::optional<std::int16_t> pos) {
  if (!pos) {
    core::ErrorBeep();
    return;
  }
  core::Unsaved = true;
  MoveTo(*pos);
  SayBase(CellOf(*pos));
}

}  // namespace

void StartEditing() {
  Inserting = false;
  ForgetChanges();
  StartView();
}

// As base entry: the position shown is that of the base, CurPos advances
// only after it is spoken, and a base put below the end ticks then.
void TypeBase(std::uint8_t c) {
  const bool inserting = Inserting && core::CurPos < core::EndPos;
  if (inserting && core::EndPos > core::SeqCapacity) {
    core::ErrorBeep();
    return;
  }
  core::CapacityWarning();
  const std::int32_t end = core::EndPos;
  if (inserting)
    InsertCell(core::CurPos, c);
  else
    PutCell(core::CurPos, c, std::max<std::int32_t>(end, core::CurPos + 1));
  core::Unsaved = true;
  ShowSequence(core::CurPos + 1);
  SayBase(c);
  core::CurPos = static_cast<std::int16_t>(core::CurPos + 1);
  if (!inserting && core::CurPos <= end) core::ErrorBeep();
}

void ToggleInsert() {
  Inserting = !Inserting;
  ShowMark();
  if (Inserting)
    TwoNotes(InsertLowHz, InsertHighHz);
  else
    TwoNotes(InsertHighHz, InsertLowHz);
}

void DeleteBase() {
  if (!core::InBuffer(core::CurPos) || core::CurPos >= core::EndPos) {
    core::ErrorBeep();
    return;
  }
  const std::uint8_t taken = RemoveCell(core::CurPos);
  core::Unsaved = true;
  ShowSequence(core::CurPos);
  SayBase(taken);
}

void BackspaceBase() {
  const std::int32_t before = core::CurPos - 1;
  if (!core::InBuffer(before) || before >= core::EndPos) {
    core::ErrorBeep();
    return;
  }
  core::CurPos = static_cast<std::int16_t>(before);
  DeleteBase();
}

void MoveHome() { MoveTo(1); }

void MoveEnd() { MoveTo(core::EndPos); }

void PageUp() { PageBy(-1); }

void PageDown() { PageBy(1); }

// Asked as the options are, and read as they read numbers, never cut to 16 bits.
void GoToDialog() {
  panel::OpenBaseWindow();
  screen::WriteText("Go to   Base   ==>  ");
  panel::SayWords("go to base");
  const std::string answer = screen::ReadLine(PositionCapacity);
  screen::CloseWindow();
  const pc::LongNumber pos = pc::TextToLong(answer);
  if (pos.ErrorPos != 0 || pos.Value < 1 || pos.Value > core::EndPos) {
    core::ErrorBeep();
    return;
  }
  panel::SayWords(std::to_string(pos.Value));
  MoveTo(pos.Value);
}

void UndoChange() { ShowChange(UndoLast()); }

void RedoChange() { ShowChange(RedoLast()); }

void ReplaceCell(std::int16_t pos, std::uint8_t c) {
  PutCell(pos, c, core::EndPos);
  if (core::EditingKeys) ShowUnderTopWindow();
}

}  // namespace editing
