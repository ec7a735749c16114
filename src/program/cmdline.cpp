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
      if (word == "--help" || word == "-h") return {CommandLine::Action::Help, std::nullopt, {}, {}};
      if (word == "--version") return {CommandLine::Action::Version, std::nullopt, {}, {}};
      if (word == "--read") {
        line.Do = CommandLine::Action::Read;
        continue;
      }
      const std::string_view name = word.substr(0, word.find('='));
      const auto option = std::find_if(ReadOptions.begin(), ReadOptions.end(),
                                       [name](const ReadOption& o) { return o.Name == name; });
      if (option == ReadOptions.end()) return Wrong("unknown option \"" + Shown(word) + "\"");
      std::string_view text;
      if (name.size() < word.size()) {
        text = word.substr(name.size() + 1);
      } else if (i + 1 < words.size()) {
        text = words[++i];
      } else {
        return Wrong(std::string(name) + " needs a value");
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

namespace {

// The usage lines both texts begin with.
constexpr std::string_view UsageLines =
    "Usage: nucleopad [--] [FILE]\n"
    "       nucleopad --read [--from N] [--group N] [--speed S] [--volume V] [--] FILE\n"
    "       nucleopad -h | --help | --version\n";

// Every option on a line of its own in --help, in this order.
struct OptionHelp {
  std::string_view Words;
  std::string_view Says;
};
constexpr auto OptionHelps = std::to_array<OptionHelp>({
    {"-h, --help", "show this help and exit"},
    {"--version", "show the version and exit"},
    {"--read", "read FILE aloud instead of editing it"},
    {"--from N", "with --read: start at base N (default 1)"},
    {"--group N", "with --read: N bases a group, 1 to 60 (default 10)"},
    {"--speed S", "with --read: speed 1 to 255, larger is faster (default 25)"},
    {"--volume V", "with --read: volume 1 to 100 (default 100)"},
    {"--", "end of the options: FILE may start with -"},
});

std::string OptionLines() {
  std::size_t width = 0;
  for (const OptionHelp& o : OptionHelps) width = std::max(width, o.Words.size());
  std::string lines;
  for (const OptionHelp& o : OptionHelps)
    lines += "  " + std::string(o.Words) + std::string(width + 2 - o.Words.size(), ' ') + std::string(o.Says) + "\n";
  return lines;
}

}  // namespace

std::string UsageText() { return std::string(UsageLines) + "Try \"nucleopad --help\" for more.\n"; }

std::string HelpText() {
  return std::string(UsageLines) +
         "A full-screen editor for DNA base sequences: every base typed is echoed,\n"
         "shown large and spoken.\n"
         "\n"
         "Options:\n" +
         OptionLines() +
         "\n"
         "FILE is a saved sequence to go on with (SelfForm, PureForm, FASTA or plain\n"
         "text of bases); its bases are entered after the start-up questions, and\n"
         "Ctrl-F at the save prompt brings its name back. A FILE that does not exist\n"
         "starts an empty sequence.\n"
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
         "groups, each group's first position before its bases. Space pauses and\n"
         "resumes, Left or Backspace goes back to the start of the group (again: the\n"
         "group before), Right skips to the next group, q or Esc stops.\n"
         "\n"
         "Exit status: 0 after Esc or Alt-X, or a reading heard to the end or stopped;\n"
         "1 after an emergency save, without a usable terminal, or when --read cannot\n"
         "run the speech program or it fails; 2 for a wrong command line or a FILE\n"
         "that cannot be opened; 203 when the memory runs out.\n"
         "See nucleopad(1).\n";
}

std::string VersionText() { return "nucleopad " NUCLEOPAD_VERSION "\n"; }

}  // namespace core
