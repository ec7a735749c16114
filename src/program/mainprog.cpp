// The main program and its command loop: the only loop of the editor. Every
// command runs to completion and closes what it opened, so the viewport,
// cursor and attribute are back on the Sequence window at every key.
#include "program/mainprog.h"

#include <array>
#include <new>
#include <string>

#include "commands/browse/fullread.h"
#include "commands/check/verify.h"
#include "commands/core/baseentry.h"
#include "commands/core/cursor.h"
#include "commands/dialogs/form.h"
#include "commands/dialogs/options.h"
#include "commands/editing/editkeys.h"
#include "commands/editing/seqview.h"
#include "commands/files/formats.h"
#include "commands/files/save.h"
#include "commands/files/unsaved.h"
#include "commands/panel/basepanel.h"
#include "commands/startup/logo.h"
#include "editor/editor.h"
#include "pc/pckeys.h"
#include "pc/runerror.h"
#include "screen/console.h"
#include "screen/windows.h"

namespace core {

// CommandLoop stores each key's code here before dispatching it; a key it refuses leaves 0.
std::uint8_t CommandCode = 0;

namespace {

constexpr std::uint8_t BarAttr = 112;   // black on light grey
constexpr std::uint8_t BrownFg = 6;     // the title and hot-key lines: brown on light grey
constexpr std::uint8_t Shade = 177;     // medium shade
constexpr std::uint8_t DoubleBar = 186;

const std::string HotKeyLine =
    "HotKey : Alt-O : Option  Alt-F : Format   Alt-S : Save      Alt-R :  Read  ";

// Exactly fills the 80 columns: 18 + 1 + 25 + 1 + 35. A longer title has to take its cells from
// the shading on either side.
std::string TitleLine() {
  std::string line(18, static_cast<char>(Shade));
  line += static_cast<char>(DoubleBar);
  line += " Nucleopad 1.0 Beta Test ";
  line += static_cast<char>(DoubleBar);
  line += std::string(35, static_cast<char>(Shade));
  return line;
}

// The commands of the extended keys; any other extended key is code 0.
struct ExtendedKey {
  std::uint8_t Scan;
  std::uint8_t Command;
};
// The count goes up with each entry added: one entry too many does not compile.
constexpr std::array<ExtendedKey, 12> ExtendedCommands = {{
    {pc::scan::AltBackspace, CmdAltBackspace},
    {pc::scan::AltR, CmdFullRead},
    {pc::scan::AltO, CmdOptions},
    {pc::scan::AltS, CmdSave},
    {pc::scan::AltF, CmdForm},
    {pc::scan::AltX, CmdSaveQuit},
    {pc::scan::Up, CmdUp},
    {pc::scan::Left, CmdLeft},
    {pc::scan::Right, CmdRight},
    {pc::scan::Down, CmdDown},
    {pc::scan::Insert, CmdInsert},
    {pc::scan::Delete, CmdDelete},
}};

// The extended keys that the editing keys add.
constexpr std::array<ExtendedKey, 6> EditingCommands = {{
    {pc::scan::Home, CmdHome},
    {pc::scan::End, CmdEnd},
    {pc::scan::PageUp, CmdPageUp},
    {pc::scan::PageDown, CmdPageDown},
    {pc::scan::AltU, CmdUndo},
    {pc::scan::AltE, CmdRedo},
}};

// Looks through the standing table first, then the editing one if EditingKeys is on. A 0 matches
// no command, so it ends in RunCommand's beep.
std::uint8_t ExtendedCommand(std::uint8_t scanCode) {
  for (const ExtendedKey& key : ExtendedCommands)
    if (key.Scan == scanCode) return key.Command;
  if (EditingKeys)
    for (const ExtendedKey& key : EditingCommands)
      if (key.Scan == scanCode) return key.Command;
  return 0;
}

// The commands of the editing keys; false for any other code.
bool EditingCommand(std::uint8_t code) {
  switch (code) {
    case CmdInsert: editing::ToggleInsert(); break;
    case CmdDelete: editing::DeleteBase(); break;
    case CmdAltBackspace: editing::BackspaceBase(); break;
    case CmdHome: editing::MoveHome(); break;
    case CmdEnd: editing::MoveEnd(); break;
    case CmdPageUp: editing::PageUp(); break;
    case CmdPageDown: editing::PageDown(); break;
    case CmdGoTo: editing::GoToDialog(); break;
    case CmdUndo: editing::UndoChange(); break;
    case CmdRedo: editing::RedoChange(); break;
    // False sends the code on to RunCommand's own switch, as for CmdUp or CmdSave.
    default: return false;
  }
  return true;
}

// Codes from 32 up are typed characters, so a command code must stay below 32; CmdPageDown, 31, is
// the highest. Control characters arrive as their own values: Ctrl-S is 19 and so runs CmdLeft,
// not CmdSave. With EditingKeys off, codes such as CmdInsert reach the default and beep.
void RunCommand(std::uint8_t code) {
  if (code >= 32) {
    EnterBase(code);
    return;
  }
  if (EditingKeys && EditingCommand(code)) return;
  switch (code) {
    case CmdSaveQuit: files::SaveSequence(1); break;
    case CmdSave: files::SaveSequence(0); break;
    case CmdOptions: dialogs::OptionDialog(); break;
    case CmdForm: dialogs::FormDialog(); break;
    case CmdUp: MoveUp(); break;
    case CmdDown: MoveDown(); break;
    case CmdLeft: MoveLeft(); break;
    case CmdRight: MoveRight(); break;
    case CmdFullRead: browse::FullRead(); break;
    default: ErrorBeep();
  }
}

// Once a command is done, what it changed is checked against a first typing.
void Dispatch(std::uint8_t code) {
  RunCommand(code);
  check::CheckChanges();
}

void RunEditor(const files::OpenedFile* file) {
  screen::SetupConsole();
  InitScreen();
  InitEditor();
  files::ResetKept();
  files::OwnName.clear();
  // Cleared before the loop, since a flag still set would end CommandLoop after a single key.
  QuitFlag = false;
  CurPos = 1;
  startup::DrawLogo();
  dialogs::OptionDialog();
  // Changes the foreground only: on BarAttr, 112, it gives 112 + 6 = 118.
  screen::SetForeground(BrownFg);
  screen::MoveCursor(1, 1);
  screen::WriteText(TitleLine());
  screen::MoveCursor(1, 25);
  screen::WriteText(HotKeyLine);
  // The hot-key text is 75 cells long, so this blanks columns 76 to 80. Writing all 80 cells on
  // the bottom row would instead wrap the cursor and scroll the whole view up.
  screen::ClearToLineEnd();
  OpenGutterWindow();
  startup::ShowCredits();
  startup::ShowWelcome();
  panel::OpenBaseWindow();
  OpenSequenceWindow();
  editing::StartEditing();
  if (file) files::OpenInEditor(*file);
  else files::SaveInForm({});
  if (EditingKeys) editing::ShowSequence(CurPos);
  CommandLoop();
  // Reached only when CommandLoop returns; an exception skips this clearing. Present is needed
  // because ClearView changes only the cell buffer and no key read follows to show it.
  screen::SetView(1, 1, 80, 25);
  screen::RestoreStartAttr();
  screen::ClearView();
  screen::Present();
}

}  // namespace

void InitScreen() {
  screen::EnsureTextMode();
  // Set before the two bars are drawn, as WriteText and ClearToLineEnd both paint with CurAttr.
  screen::CurAttr = BarAttr;
  screen::SetView(1, 2, 80, 24);
  screen::FillView(' ', 7);
  screen::SetView(1, 1, 80, 25);
  screen::MoveCursor(1, 1);
  screen::WriteText(" Nucleopad 1.0 Beta Test");
  screen::ClearToLineEnd();
  screen::MoveCursor(1, 25);
  screen::ClearToLineEnd();
  // Starts with no window open; CommandLoop goes by this count when it refuses keys.
  screen::TopWindow.reset();
  screen::WindowCount = 0;
}

// An extended key comes as 0 followed by its scan code. The second read takes that pending code
// without waiting; left unread, it would pass for the next key typed.
std::uint8_t ReadCommandKey() {
  std::uint8_t key = screen::ReadKeyCode();
  if (key != 0) return key;
  return ExtendedCommand(screen::ReadKeyCode());
}

void OpenSequenceWindow() {
  // Spans LineWidth + 2 columns: a LineWidth of 60 would give columns 8 to 69.
  screen::OpenWindow(8, 3, static_cast<std::uint8_t>(LineWidth + 9), 23, "Sequence", 112, 7);
  screen::CurAttr = 3;
  screen::ClearView();
}

void CommandLoop() {
  do {
    CommandCode = ReadCommandKey();
    // With no window open only CmdSaveQuit gets through; any other key becomes 0 and beeps.
    if (screen::WindowCount == 0 && CommandCode != CmdSaveQuit) CommandCode = 0;
    Dispatch(CommandCode);
  } while (!QuitFlag);
}

namespace {

// Turns run errors and exhausted memory into an exit code. Other exceptions, such as
// pc::SessionEnded, pass through to RunOnTerminal, which does the emergency save.
int RunMainProgram(const files::OpenedFile* file) {
  try {
    RunEditor(file);
  } catch (const pc::RunError& error) {
    return pc::ReportRunError(error);
  } catch (const std::bad_alloc&) {
    return pc::ReportRunError({pc::HeapExhausted, pc::SiteMain});
  }
  return 0;
}

}  // namespace

int MainProgram() { return RunMainProgram(nullptr); }

// Only the address is handed on, so the caller's file must last for the whole run.
int MainProgram(const files::OpenedFile& file) { return RunMainProgram(&file); }

}  // namespace core
