// FullRead. The page after a replacement is (n div 13) x 12 + 1, which for
// numbers from 25 up lies before the page holding n; the program has always
// done so and it is kept. Nothing here reads or writes outside the buffer: a
// number beyond it is refused with a tick, and paging forward stops at the
// page that holds the last cell.
//
// With everything spoken, each page is heard as it is listed, cell by cell,
// each position before its cell, until a key is typed; then the question,
// the answer taken, and in the replacement dialog the cell and what it
// holds afterwards.
#include "commands/browse/fullread.h"

#include "commands/check/verify.h"
#include "commands/editing/editkeys.h"
#include "commands/panel/basepanel.h"
#include "commands/panel/hearing.h"
#include "editor/convert.h"
#include "editor/editor.h"
#include "pc/numbers.h"
#include "screen/console.h"
#include "screen/windows.h"

namespace browse {

std::int16_t PageStart = 1;
std::string SelectText;
std::int16_t BaseNumber = 0;

namespace {

constexpr std::uint8_t ListAttr = 5;  // magenta on black
constexpr std::int16_t PageCells = 12;
constexpr std::uint8_t AnswerRow = 18;
constexpr std::size_t NumberCapacity = 5;
constexpr std::uint8_t EmptyLine = 13;  // what ReadChar gives for Enter alone

// An index without a cell shows as a blank.
std::uint8_t CellOf(std::int32_t k) {
  return core::InBuffer(k) ? core::SeqBuffer[static_cast<std::size_t>(k - 1)] : ' ';
}

void WriteEntry(std::int32_t k) {
  screen::WriteChar(CellOf(k));
  screen::WriteText(":");
  screen::WriteNumber(k);
  screen::WriteText(std::string(6 - core::IntToText(k, NumberCapacity).size(), ' '));
  screen::NewLine();
}

void WritePage() {
  screen::MoveCursor(1, 1);
  for (std::int32_t k = PageStart; k < PageStart + PageCells; ++k) {
    WriteEntry(k);
    if (k % 4 == 0) {
      screen::WriteText("--------");
      screen::NewLine();
    }
  }
  screen::WriteText("-Select-");
  screen::NewLine();
  screen::WriteText("#/p/CR/q");
  screen::NewLine();
}

// The page's cells, each after its position, until a key is typed.
void HearPage() {
  for (std::int32_t k = PageStart; k < PageStart + PageCells && panel::HearingAll(); ++k) {
    if (screen::KeyWaiting()) return;
    panel::SayWords(std::to_string(k));
    if (screen::KeyWaiting()) return;
    panel::SayCell(k);
  }
}

// What an answer at the page's prompt does, said.
std::string Taken(const std::string& answer) {
  if (answer.empty()) return "next page";
  if (answer == "p") return "previous page";
  if (answer == "q") return "end";
  return answer;
}

void ReplaceBase(std::int16_t n) {
  const std::uint8_t cell = core::SeqBuffer[static_cast<std::size_t>(n - 1)];
  panel::OpenBaseWindow();
  screen::WriteText("Base Number : ");
  screen::WriteNumber(n);
  screen::NewLine();
  screen::WriteText("Now Content : ");
  screen::WriteChar(cell);
  screen::NewLine();
  screen::WriteText("Type          ");
  screen::NewLine();
  screen::WriteText("NEW Content : ");
  panel::SayWords("base " + std::to_string(n) + ", now");
  panel::SayCell(n);
  panel::SayWords("new content");
  std::uint8_t c = screen::ReadChar();
  panel::SayBase(c != EmptyLine ? c : cell);
  screen::CloseWindow();
  if (c != EmptyLine) {
    editing::ReplaceCell(n, c);
    core::Unsaved = true;
    check::CheckChanges();  // at once, as after a typed base
  }
}

// One pass of the page loop; false when the user has asked to leave.
bool PagePass() {
  WritePage();
  HearPage();
  panel::SayWords("select: number, p, enter or q");
  SelectText = screen::ReadLine(NumberCapacity);
  panel::SayWords(Taken(SelectText));
  pc::TextNumber number = pc::TextToInt(SelectText);
  BaseNumber = number.Value;
  screen::MoveCursor(1, AnswerRow);
  screen::WriteText("     ");
  screen::NewLine();
  if (SelectText.empty() && PageStart + PageCells <= core::SeqCapacity)
    PageStart = static_cast<std::int16_t>(PageStart + PageCells);
  if (SelectText == "p" && PageStart > PageCells)
    PageStart = static_cast<std::int16_t>(PageStart - PageCells);
  if (number.ErrorPos == 0) {
    if (core::InBuffer(BaseNumber)) {
      ReplaceBase(BaseNumber);
      PageStart = static_cast<std::int16_t>(BaseNumber / 13 * PageCells + 1);
    } else {
      core::ErrorBeep();
    }
  }
  return SelectText != "q";
}

}  // namespace

void FullRead() {
  screen::OpenWindow(40, 3, 50, 23, "FullRead", 112, 7);
  screen::CurAttr = ListAttr;
  screen::ClearView();
  PageStart = 1;
  while (PagePass()) {
  }
  screen::CloseWindow();
}

}  // namespace browse
