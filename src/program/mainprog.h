// The main program: start-up, the command loop, and the end.
#pragma once

#include <cstdint>

#include "commands/files/open.h"

namespace core {

// Command codes: what a key means to the command loop.
inline constexpr std::uint8_t CmdSave = 3;
inline constexpr std::uint8_t CmdRight = 4;
inline constexpr std::uint8_t CmdUp = 5;
inline constexpr std::uint8_t CmdAltBackspace = 8;
inline constexpr std::uint8_t CmdInsert = 14;
inline constexpr std::uint8_t CmdFullRead = 15;
inline constexpr std::uint8_t CmdForm = 18;
inline constexpr std::uint8_t CmdLeft = 19;
inline constexpr std::uint8_t CmdOptions = 20;
inline constexpr std::uint8_t CmdDown = 24;
inline constexpr std::uint8_t CmdDelete = 25;
inline constexpr std::uint8_t CmdSaveQuit = 27;
// With the editing keys only (without them they tick as any other key).
// Insert, Delete and Backspace (CmdAltBackspace) are the codes above; Ctrl-G
// is its own code, and as every code, each is also the control character
// of its value.
inline constexpr std::uint8_t CmdRedo = 2;
inline constexpr std::uint8_t CmdGoTo = 7;
inline constexpr std::uint8_t CmdUndo = 21;
inline constexpr std::uint8_t CmdHome = 28;
inline constexpr std::uint8_t CmdEnd = 29;
inline constexpr std::uint8_t CmdPageUp = 30;
inline constexpr std::uint8_t CmdPageDown = 31;

extern std::uint8_t CommandCode;

void InitScreen();
std::uint8_t ReadCommandKey();
void OpenSequenceWindow();
void CommandLoop();

// The whole life of the editor on the installed backend; returns the exit code.
int MainProgram();
// The same with a sequence read from a file, entered once the standing
// windows are open, before the first key is read.
int MainProgram(const files::OpenedFile& file);

}  // namespace core
