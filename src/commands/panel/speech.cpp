// The speech program is started directly, found on PATH, with the words of
// the speech command as its arguments. No shell stands between, so nothing
// typed or answered can change what runs; the three characters a command
// interpreter would take as redirection or a pipe are still never spoken, as
// before.
#include "commands/panel/speech.h"

#include "editor/editor.h"
#include "screen/console.h"

namespace panel {

bool SpeakAll = false;
bool Interrupt = false;

std::string SpeechCommand(std::uint8_t ch) { return SpeechCommandFor(std::string(1, static_cast<char>(ch))); }

std::string SpeechCommandFor(std::string_view word) {
  std::string command = "PLAYMODL    /V" + core::VolumeText + " /R" + core::SpeedText + " /S ";
  command += word;
  return command.substr(0, SpeechCommandCapacity);
}

std::vector<std::string> SpeechArguments(const std::string& command) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < command.size()) {
    if (command[i] == ' ') {
      ++i;
      continue;
    }
    std::size_t end = command.find(' ', i);
    if (end == std::string::npos) end = command.size();
    words.push_back(command.substr(i, end - i));
    i = end;
  }
  return words;
}

std::vector<std::string> SpeechArgumentsFor(std::string_view word) {
  std::vector<std::string> argv = SpeechArguments(SpeechCommandFor(""));
  argv.emplace_back(word);
  return argv;
}

void RunSpeech(const std::vector<std::string>& argv) {
  if (Interrupt)
    screen::RunProgramUntilKey(argv);
  else
    screen::RunProgram(argv);
}

void SpeakBase(std::uint8_t ch) {
  if (core::SpeakText == "Q") return;
  if (ch == '<' || ch == '>' || ch == '|') return;
  RunSpeech(SpeechArguments(SpeechCommand(ch)));
}

}  // namespace panel
