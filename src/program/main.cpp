// The process entry: the command line, then the editor on the terminal it
// was started in. The command line, the configuration file and the file to
// open are read before the terminal is touched, so that their errors reach
// a terminal as it was. The terminal is taken over for the whole run and
// given back on every way out; every way out comes back here, so everything
// on the way is unwound first.
// The terminal backend (and with it the signal handlers) lasts until the
// end, so a signal during the emergency save is only noted.
#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <system_error>
#include <optional>
#include <string_view>
#include <vector>

#include "commands/files/emergency.h"
#include "commands/files/open.h"
#include "commands/files/unsaved.h"
#include "commands/readback/readback.h"
#include "pc/backend.h"
#include "platform/lineterminal.h"
#include "platform/process.h"
#include "platform/signals.h"
#include "platform/speechforms.h"
#include "platform/terminal.h"
#include "program/cmdline.h"
#include "program/config.h"
#include "program/mainprog.h"

namespace {

constexpr int ExitUsage = 2;

// The editor on the terminal. The backend (and with it the signal handlers)
// lasts until the end, so a signal during the emergency save is only noted.
int RunOnTerminal(const std::optional<files::OpenedFile>& file) {
  // A crash saves too: the handler writes the sequence with what is made ready here.
  files::PrepareCrashSave();
  platform::signals::SetCrashSave(files::CrashSave);
  std::unique_ptr<platform::TerminalBackend> terminal;
  try {
    terminal = std::make_unique<platform::TerminalBackend>();
  } catch (const platform::TerminalError& e) {
    std::fprintf(stderr, "nucleopad: %s\n", e.what());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "nucleopad: internal error: %s\n", e.what());
    return 1;
  }
  pc::SetBackend(terminal.get());
  terminal->PrepareSound();
  try {
    return file ? core::MainProgram(*file) : core::MainProgram();
  } catch (const pc::SessionEnded& end) {
    // Ended from outside (a signal, a closed terminal): nothing typed is
    // lost. The save comes first, so that nothing on the terminal can hold
    // it up; the terminal is then given back and the file named.
    const std::optional<std::string> saved = files::EmergencySave();
    if (!end.TerminalGone) {
      terminal->Restore();
      files::ReportSave(saved);
    }
  } catch (const std::exception& e) {
    // An error no one foresaw still loses nothing typed.
    const std::optional<std::string> saved = files::EmergencySave();
    terminal->Restore();
    std::fprintf(stderr, "nucleopad: internal error: %s\n", e.what());
    files::ReportSave(saved);
  } catch (...) {
    const std::optional<std::string> saved = files::EmergencySave();
    terminal->Restore();
    std::fputs("nucleopad: internal error\n", stderr);
    files::ReportSave(saved);
  }
  return 1;
}

// Reads a sequence aloud on the terminal, in lines; nothing to save on the
// way out, whatever ends it.
int ReadOnTerminal(const std::string& cells, const readback::ReadOptions& options) {
  int code = 1;
  try {
    platform::LineTerminal terminal;
    code = readback::ReadAloud(cells, options, terminal);
  } catch (const pc::SessionEnded&) {
    return 1;  // the terminal has been given back on the way here
  } catch (const platform::TerminalError& e) {
    std::fprintf(stderr, "nucleopad: %s\n", e.what());
    return 1;
  }
  if (code != 0) std::fputs("nucleopad: cannot run the speech program PLAYMODL\n", stderr);
  return code;
}

// The spoken form every speech program started is to use: the command
// line's, else the configuration file's, else letters. False (the reason
// printed) when the configuration file cannot be used.
bool ChooseSpokenForm(const core::CommandLine& line) {
  namespace speech = platform::speech;
  const core::ConfigRead config = core::ReadConfig(core::ConfigPath());
  if (!config.Error.empty()) {
    std::fprintf(stderr, "nucleopad: %s\n", config.Error.c_str());
    return false;
  }
  const speech::SpokenForm form = line.Say.value_or(config.Read.Say.value_or(speech::SpokenForm::Letters));
  platform::SetChildVariable(speech::FormVariable, std::string(speech::FormName(form)));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> words(argv + (argc > 0 ? 1 : 0), argv + argc);
  const core::CommandLine line = core::ParseCommandLine(words);
  switch (line.Do) {
    case core::CommandLine::Action::Help:
      std::fputs(core::HelpText().c_str(), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    case core::CommandLine::Action::Version:
      std::fputs(core::VersionText().c_str(), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    case core::CommandLine::Action::Usage:
      std::fprintf(stderr, "nucleopad: %s\n%s", line.Error.c_str(), core::UsageText().c_str());
      return ExitUsage;
    case core::CommandLine::Action::Edit:
    case core::CommandLine::Action::Read:
      break;
  }
  if (!ChooseSpokenForm(line)) return ExitUsage;

  if (line.Do == core::CommandLine::Action::Read) {
    const std::string& name = *line.File;
    files::Loaded loaded = files::LoadSequence(name);
    std::error_code error;
    if (loaded.Ok() && !std::filesystem::exists(name, error))
      loaded.Error = std::make_error_code(std::errc::no_such_file_or_directory).message();
    if (!loaded.Ok()) {
      std::fprintf(stderr, "nucleopad: %s: %s\n", core::Shown(name).c_str(), loaded.Error.c_str());
      return ExitUsage;
    }
    const auto count = static_cast<std::int32_t>(loaded.Cells.size());
    if (count > 0 && line.Read.From > count) {
      std::fprintf(stderr, "nucleopad: --from %d: %s has %d bases\n", static_cast<int>(line.Read.From),
                   core::Shown(name).c_str(), static_cast<int>(count));
      return ExitUsage;
    }
    return ReadOnTerminal(loaded.Cells, line.Read);
  }

  std::optional<files::OpenedFile> file;
  if (line.File) {
    files::Loaded loaded = files::LoadSequence(*line.File);
    if (!loaded.Ok()) {
      std::fprintf(stderr, "nucleopad: %s: %s\n", core::Shown(*line.File).c_str(), loaded.Error.c_str());
      return ExitUsage;
    }
    file = files::OpenedFile{*line.File, std::move(loaded.Cells)};
  }

  const int code = RunOnTerminal(file);
  // Left with an empty name and bases not saved: they are kept, and the
  // terminal, given back by now, is told where.
  if (code == 0) files::KeepUnsavedAndReport();
  return code;
}
