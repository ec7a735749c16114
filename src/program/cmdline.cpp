#include "program/cmdline.h"

#include <array>
#include <cstdio>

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

CommandLine Wrong(std::string error) { return {CommandLine::Action::Usage, std::nullopt, std::move(error)}; }

}  // namespace

CommandLine ParseCommandLine(std::span<const std::string_view> words) {
  CommandLine line;
  bool options = true;
  for (std::string_view word : words) {
    if (options && word == "--") {
      options = false;
      continue;
    }
    if (options && word.size() > 1 && word.front() == '-') {
      if (word == "--help") return {CommandLine::Action::Help, std::nullopt, {}};
      if (word == "--version") return {CommandLine::Action::Version, std::nullopt, {}};
      return Wrong("unknown option \"" + Shown(word) + "\"");
    }
    if (word.empty()) return Wrong("an empty file name");
    if (line.File) return Wrong("one file at a time: \"" + Shown(*line.File) + "\" and \"" + Shown(word) + "\"");
    line.File = std::string(word);
  }
  return line;
}

std::string UsageText() {
  return "Usage: nucleopad [--help] [--version] [--] [FILE]\n"
         "Try \"nucleopad --help\" for more.\n";
}

std::string HelpText() {
  return "Usage: nucleopad [--] [FILE]\n"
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
         "Options:\n"
         "  --help      show this help and exit\n"
         "  --version   show the version and exit\n"
         "\n"
         "Exit status: 0 after Esc or Alt-X; 1 after an emergency save or without a\n"
         "usable terminal; 2 for a wrong command line or a FILE that cannot be opened;\n"
         "203 when the memory runs out.\n"
         "See nucleopad(1).\n";
}

std::string VersionText() { return "nucleopad " NUCLEOPAD_VERSION "\n"; }

}  // namespace core
