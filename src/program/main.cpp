// The process entry: the command line, then the editor on the terminal it
// was started in. The command line, the configuration file and the file to
// open are read before the terminal is touched, so that their errors reach
// a terminal as it was. The terminal is taken over for the whole run and
// given back on every way out; every way out comes back here, so everything
// on the way is unwound first.
// The terminal backend (and with it the signal handlers) lasts until the
// end, so a signal during the emergency save is only noted.
#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <system_error>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/check/compare.h"
#include "commands/check/hear.h"
#include "commands/check/resolve.h"
#include "commands/check/verify.h"
#include "commands/files/emergency.h"
#include "commands/files/formats.h"
#include "commands/files/open.h"
#include "commands/files/unsaved.h"
#include "commands/readback/readback.h"
#include "editor/editor.h"
#include "pc/backend.h"
#include "platform/atomicfile.h"
#include "platform/fileio.h"
#include "platform/filenames.h"
#include "platform/lineterminal.h"
#include "platform/localetext.h"
#include "platform/signals.h"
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
  } catch (const pc::LeaveAsked&) {
    // Esc behind the too-small notice: left as with Esc and an empty name,
    // the unsaved bases kept.
    files::KeepOnLeaving();
    terminal->Restore();
    return 0;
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

// Runs a reading aloud on the terminal, in lines; nothing to save on the
// way out, whatever ends it. The code the run returns, or `ended` when it was
// ended from outside (the terminal has been given back on the way here);
// nothing when the terminal cannot be used. Why a run failed is said once
// the terminal has been given back.
std::optional<int> OnLineTerminal(const std::function<readback::ReadEnd(pc::LineConsole&)>& run, int ended) {
  readback::ReadEnd end;
  try {
    platform::LineTerminal terminal;
    end = run(terminal);
  } catch (const pc::SessionEnded&) {
    return ended;
  } catch (const platform::TerminalError& e) {
    std::fprintf(stderr, "nucleopad: %s\n", e.what());
    return std::nullopt;
  }
  if (end.ExitCode != 0) std::fprintf(stderr, "nucleopad: %s\n", end.Why.c_str());
  return end.ExitCode;
}

// Reads a sequence aloud on the terminal.
int ReadOnTerminal(const std::string& cells, const readback::ReadOptions& options) {
  const std::optional<int> code =
      OnLineTerminal([&](pc::LineConsole& console) { return readback::ReadAloud(cells, options, console); }, -1);
  return code == 0 ? 0 : 1;
}

// The cells of a file named on the command line, or nothing after its
// one-line refusal. A name that does not exist is an empty sequence where a
// file may be new, and refused where one is to be read.
std::optional<files::Loaded> Load(const std::string& name, bool mustExist) {
  files::Loaded loaded = files::LoadSequence(name);
  if (mustExist && loaded.New) loaded.Error = std::make_error_code(std::errc::no_such_file_or_directory).message();
  if (!loaded.Ok()) {
    std::fprintf(stderr, "nucleopad: %s: %s\n", core::Shown(name).c_str(), loaded.Error.c_str());
    return std::nullopt;
  }
  return loaded;
}

// A text on standard output, all of it, or a write error on standard error
// (as ls reports one) and exit code 1.
int Print(const std::string& text) {
  if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0) return 0;
  std::fprintf(stderr, "nucleopad: write error: %s\n", std::strerror(errno));
  return 1;
}

// The two typings aligned, or nothing when they could not be (said on
// standard error).
std::optional<std::vector<check::Difference>> Differences(const files::Loaded& first, const files::Loaded& second) {
  try {
    return check::Compare(first.Cells, second.Cells);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "nucleopad: %s\n", e.what());
    return std::nullopt;
  }
}

// Two typings compared: the differences listed on standard output, or heard.
// 0 when they are the same, 1 when they differ, 2 for trouble.
int Compare(const core::CommandLine& line) {
  const std::optional<files::Loaded> first = Load(line.First, true);
  if (!first) return ExitUsage;
  const std::optional<files::Loaded> second = Load(*line.File, true);
  if (!second) return ExitUsage;
  const std::optional<std::vector<check::Difference>> aligned = Differences(*first, *second);
  if (!aligned) return ExitUsage;
  const std::vector<check::Difference>& differences = *aligned;
  const int code = differences.empty() ? 0 : 1;
  if (line.Aloud && !differences.empty()) {
    // Ended from outside, the hearing was still what was asked: the code is the comparison's.
    const std::optional<int> heard = OnLineTerminal(
        [&](pc::LineConsole& console) { return check::HearDifferences(differences, line.Read, console); }, 0);
    return heard == 0 ? code : ExitUsage;
  }
  // The cells as the editor shows them, never as the bytes they are.
  std::string listing;
  for (const std::string& l : check::ListingLines(differences)) listing += platform::CellsAsText(l) + '\n';
  if (Print(listing) != 0) return ExitUsage;
  return code;
}

// Lines of a RESULT in SelfForm or PureForm whose first typing had none to
// go by, and of a FASTA whose lines were not alike: the widest window.
constexpr std::int16_t ResultLineWidth = 60;
constexpr std::string_view ResultTaken = "exists, and is never replaced";

// The settled cells written to RESULT, a new file, in the first typing's
// form; false (and why, on standard error) when they cannot be.
bool WriteResult(const std::string& name, const std::string& cells, const files::ReadForm& form) {
  const auto refuse = [&name](const std::string& why) {
    std::fprintf(stderr, "nucleopad: %s: %s\n", core::Shown(name).c_str(), why.c_str());
    return false;
  };
  if (cells.size() > core::SeqCapacity)
    return refuse("more than " + std::to_string(core::SeqCapacity) + " cells");
  files::SeqCells buffer{};
  buffer.fill(' ');
  std::copy(cells.begin(), cells.end(), buffer.begin());
  const std::int16_t width = form.Width > 0 ? static_cast<std::int16_t>(form.Width) : ResultLineWidth;
  const files::Written written = files::WriteInForm(form, buffer, static_cast<std::int32_t>(cells.size()) + 1, width,
                                                    platform::TypedNameOfPath(name).value_or(name));
  if (!written.Ok()) return refuse(written.Error);
  const platform::WriteOutcome outcome =
      platform::WriteWholeFile(name, written.Bytes, platform::WriteMode::CreateNew);
  if (!outcome.Ok()) return refuse(outcome.NameTaken ? std::string(ResultTaken) : outcome.Reason());
  return true;
}

// Two typings settled by a third reading of the source into RESULT, which
// must not exist: refused before anything is asked. 0 when written, 1 when
// stopped (nothing written), 2 for trouble.
int Resolve(const core::CommandLine& line) {
  const std::optional<files::Loaded> first = Load(line.First, true);
  if (!first) return ExitUsage;
  const std::optional<files::Loaded> second = Load(*line.File, true);
  if (!second) return ExitUsage;
  const std::string result = core::Shown(line.Result);
  if (first->Form.Kind == files::Form::Fastq) {
    std::fprintf(stderr, "nucleopad: %s: a FASTQ's qualities are for the bases read; its bases cannot be settled\n",
                 core::Shown(line.First).c_str());
    return ExitUsage;
  }
  if (const int taken = platform::NameFree(line.Result); taken != 0) {
    std::fprintf(stderr, "nucleopad: %s: %s\n", result.c_str(),
                 taken == EEXIST ? std::string(ResultTaken).c_str() : std::strerror(taken));
    return ExitUsage;
  }
  const std::optional<std::vector<check::Difference>> aligned = Differences(*first, *second);
  if (!aligned) return ExitUsage;
  const std::vector<check::Difference>& differences = *aligned;
  check::Settling settling{std::vector<std::string>{}, {}};
  if (!differences.empty()) {
    const std::optional<int> asked = OnLineTerminal(
        [&](pc::LineConsole& console) {
          settling = check::SettleDifferences(differences, line.Read, console);
          return readback::ReadEnd{};
        },
        1);
    if (!asked) return ExitUsage;
    if (*asked != 0) settling.Answers.reset();  // ended from outside
  }
  if (!settling.SpeechWhy.empty()) std::fprintf(stderr, "nucleopad: %s\n", settling.SpeechWhy.c_str());
  if (!settling.Answers) {
    Print("stopped: nothing written to " + result + "\n");
    return 1;
  }
  if (!WriteResult(line.Result, check::SettledCells(first->Cells, differences, *settling.Answers), first->Form))
    return ExitUsage;
  const std::string last = differences.empty() ? "the same, written to " + result
                                               : check::SettledLine(differences, *settling.Answers, result);
  return Print(last + "\n") == 0 ? 0 : ExitUsage;
}

// The settings: each from the command line, else (the spoken form) from
// PLAYMODL_SAY in the environment, else from the configuration file. False
// (the reason printed) when the configuration file or PLAYMODL_SAY cannot
// be used; a key of the file left aside is only warned of.
bool ChooseSettings(const core::CommandLine& line) {
  const core::ConfigRead config = core::ReadConfig(core::ConfigPath());
  if (!config.Error.empty()) {
    std::fprintf(stderr, "nucleopad: %s\n", config.Error.c_str());
    return false;
  }
  for (const std::string& warning : config.Warnings) std::fprintf(stderr, "nucleopad: %s\n", warning.c_str());
  std::string error;
  const core::Settings environment = core::FromEnvironment(error);
  if (!error.empty()) {
    std::fprintf(stderr, "nucleopad: %s\n", error.c_str());
    return false;
  }
  core::UseSettings(core::Merged(line.Set, core::Merged(environment, config.Read)));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Names in messages are shown as the locale's characters.
  std::setlocale(LC_CTYPE, "");
  const std::vector<std::string_view> words(argv + (argc > 0 ? 1 : 0), argv + argc);
  const core::CommandLine line = core::ParseCommandLine(words);
  switch (line.Do) {
    case core::CommandLine::Action::Help:
      return Print(core::HelpText());
    case core::CommandLine::Action::Version:
      return Print(core::VersionText());
    case core::CommandLine::Action::Usage:
      std::fprintf(stderr, "nucleopad: %s\n%s", line.Error.c_str(), core::UsageText().c_str());
      return ExitUsage;
    case core::CommandLine::Action::Edit:
    case core::CommandLine::Action::Read:
    case core::CommandLine::Action::Verify:
    case core::CommandLine::Action::Compare:
    case core::CommandLine::Action::Resolve:
      break;
  }
  if (!ChooseSettings(line)) return ExitUsage;

  if (line.Do == core::CommandLine::Action::Compare) return Compare(line);
  if (line.Do == core::CommandLine::Action::Resolve) return Resolve(line);
  if (line.Do == core::CommandLine::Action::Read) {
    const std::string& name = *line.File;
    const std::optional<files::Loaded> loaded = Load(name, true);
    if (!loaded) return ExitUsage;
    const auto count = static_cast<std::int32_t>(loaded->Cells.size());
    if (count > 0 && line.Read.From > count) {
      std::fprintf(stderr, "nucleopad: --from %d: %s has %d bases\n", static_cast<int>(line.Read.From),
                   core::Shown(name).c_str(), static_cast<int>(count));
      return ExitUsage;
    }
    return ReadOnTerminal(loaded->Cells, line.Read);
  }

  if (line.Do == core::CommandLine::Action::Verify) {
    std::optional<files::Loaded> first = Load(line.First, true);
    if (!first) return ExitUsage;
    check::StartVerifying(std::move(first->Cells));
  }
  std::optional<files::OpenedFile> file;
  if (line.File) {
    std::optional<files::Loaded> loaded = Load(*line.File, false);
    if (!loaded) return ExitUsage;
    file = files::OpenedFile{*line.File, std::move(loaded->Cells), std::move(loaded->Form)};
  }

  const int code = RunOnTerminal(file);
  // Left with an empty name and bases not saved: they were kept on the way
  // out, and the terminal, given back by now, is told where. A second typing
  // is told where it differs from the first.
  if (code == 0 && line.Do == core::CommandLine::Action::Verify)
    std::fprintf(stderr, "%s\n", check::Summary(core::Shown(line.First)).c_str());
  if (code == 0) files::ReportKept();
  return code;
}
