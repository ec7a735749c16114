#include "program/cmdline.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "editor/convert.h"
#include "editor/editor.h"

namespace core {

std::string Shown(std::string_view word) {
  std::string out;
  for (char c : word) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b != 0x7F) {
      out += c;
      continue;
    }
    std::array<char, 8> hex{};
    std::snprintf(hex.data(), hex.size(), "\\x%02X", b);
    out += hex.data();
  }
  return out;
}

namespace {

CommandLine Wrong(std::string error) { return {CommandLine::Action::Usage, std::nullopt, std::move(error), {}}; }

// A value of a --read option within low to high, read as the options dialog
// reads numbers; nothing when it is no such number.
std::optional<std::int16_t> Value(std::string_view text, int low, int high) {
  const TextNumber number = TextToInt(text);
  if (number.ErrorPos != 0 || number.Value < low || number.Value > high) return std::nullopt;
  return number.Value;
}

struct ReadOption {
  std::string_view Name;
  int Low, High;
};
constexpr std::array<ReadOption, 4> ReadOptions = {{
    {"--from", 1, SeqCapacity}, {"--group", 1, readback::MaxGroup}, {"--speed", 1, 255}, {"--volume", 1, 100}}};

}  // namespace

CommandLine ParseCommandLine(std::span<const std::string_view> words) {
  CommandLine line;
  bool options = true;
  bool readOptionGiven = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view word = words[i];
    if (options && word == "--") {
      options = false;
      continue;
    }
    if (options && word.size() > 1 && word.front() == '-') {
      if (word == "--help") return {CommandLine::Action::Help, std::nullopt, {}, {}};
      if (word == "--version") return {CommandLine::Action::Version, std::nullopt, {}, {}};
      if (word == "--read") {
        line.Do = CommandLine::Action::Read;
        continue;
      }
      const std::string_view name = word.substr(0, word.find('='));
      const auto option = std::find_if(ReadOptions.begin(), ReadOptions.end(),
                                       [name](const ReadOption& o) { return o.Name == name; });
      const bool say = name == "--say";
      if (option == ReadOptions.end() && !say) return Wrong("unknown option \"" + Shown(word) + "\"");
      std::string_view text;
      if (name.size() < word.size()) {
        text = word.substr(name.size() + 1);
      } else if (i + 1 < words.size()) {
        text = words[++i];
      } else {
        return Wrong(std::string(name) + " needs a value");
      }
      if (say) {
        line.Say = platform::speech::FormNamed(text);
        if (!line.Say)
          return Wrong("--say must be " + std::string(platform::speech::FormNames) + ", not \"" + Shown(text) + "\"");
        continue;
      }
      const std::optional<std::int16_t> value = Value(text, option->Low, option->High);
      if (!value)
        return Wrong(std::string(name) + " must be " + std::to_string(option->Low) + " to " +
                     std::to_string(option->High) + ", not \"" + Shown(text) + "\"");
      readOptionGiven = true;
      if (name == "--from") line.Read.From = *value;
      if (name == "--group") line.Read.Group = *value;
      if (name == "--speed") line.Read.SpeedText = std::string(text);
      if (name == "--volume") line.Read.VolumeText = std::string(text);
      continue;
    }
    if (word.empty()) return Wrong("an empty file name");
    if (line.File) return Wrong("one file at a time: \"" + Shown(*line.File) + "\" and \"" + Shown(word) + "\"");
    line.File = std::string(word);
  }
  if (line.Do == CommandLine::Action::Read && !line.File) return Wrong("--read needs the file to read");
  if (line.Do != CommandLine::Action::Read && readOptionGiven)
    return Wrong("--from, --group, --speed and --volume go with --read");
  return line;
}

std::string UsageText() {
  return "Usage: nucleopad [--help] [--version] [--] [FILE]\n"
         "       nucleopad --read [--from N] [--group N] [--speed S] [--volume V] [--] FILE\n"
         "Try \"nucleopad --help\" for more.\n";
}

std::string HelpText() {
  return "Usage: nucleopad [--] [FILE]\n"
         "       nucleopad --read [--from N] [--group N] [--speed S] [--volume V] [--] FILE\n"
         "       nucleopad --help | --version\n"
         "A full-screen editor for DNA base sequences: every base typed is echoed,\n"
         "shown large and spoken.\n"
         "\n"
         "FILE is a saved sequence to go on with (SelfForm, PureForm, FASTA or plain\n"
         "text of bases); its bases are entered after the start-up questions, and\n"
         "Ctrl-F at the save prompt brings its name back. A FILE that does not exist\n"
         "starts an empty sequence. Put -- before a name that starts with -.\n"
         "\n"
         "Keys:\n"
         "  any printable key         the base at the current position\n"
         "  arrows, or Ctrl-E/X/S/D   move up, down, left, right\n"
         "  Alt-O or Ctrl-T           the options again (speech, width, speed, volume)\n"
         "  Alt-F or Ctrl-R           the file form: 1 SelfForm, 2 PureForm\n"
         "  Alt-S or Ctrl-C           save\n"
         "  Alt-R or Ctrl-O           FullRead: list the sequence, replace a base\n"
         "  Esc or Alt-X              save and quit (an empty name quits without a file)\n"
         "At a prompt: Backspace erases, Esc erases the line, Ctrl-D and Ctrl-F bring\n"
         "back one or all characters of the line entered before.\n"
         "\n"
         "--read speaks a saved sequence back, to check it against its source: in\n"
         "groups of --group bases (10; 1 to 60), each group's first position before\n"
         "its bases, from base --from (1), at --speed (25; 1 to 255) and --volume\n"
         "(100; 1 to 100). Space pauses and resumes, Left or Backspace goes back to\n"
         "the start of the group (again: the group before), Right skips to the next\n"
         "group, q or Esc stops.\n"
         "\n"
         "Options:\n"
         "  --help      show this help and exit\n"
         "  --version   show the version and exit\n"
         "  --read      read FILE aloud instead of editing it\n"
         "  --say FORM  how the speech program says the bases: letters (the default:\n"
         "              \"ay\", \"see\", \"gee\", \"tee\"), clear (\"ah\", \"see\", \"go\",\n"
         "              \"too\", the easiest to tell apart) or nato (\"alfa\", \"charlie\",\n"
         "              \"golf\", \"tango\"); without it, the line say = FORM of the\n"
         "              configuration file $XDG_CONFIG_HOME/nucleopad/nucleopad.conf\n"
         "              (else ~/.config/nucleopad/nucleopad.conf), else letters\n"
         "\n"
         "Exit status: 0 after Esc or Alt-X, or a reading heard to the end or stopped;\n"
         "1 after an emergency save, without a usable terminal, or when --read cannot\n"
         "run the speech program; 2 for a wrong command line, a FILE that cannot be\n"
         "opened or a configuration file that cannot be read or holds a wrong line;\n"
         "203 when the memory runs out.\n"
         "See nucleopad(1).\n";
}

std::string VersionText() { return "nucleopad " NUCLEOPAD_VERSION "\n"; }

}  // namespace core
