/*
 * Turns the words of the command line into one CommandLine or a one-line error, and holds the
 * help, usage and version texts. ParseCommandLine walks the words once from the left, storing
 * settings in the line as it meets them and gathering file names and the kinds of options seen on
 * the side. Whether these go together is judged by TakeFiles only after the last word, because an
 * option may stand before the action it belongs to. The first error found ends the parse and is
 * returned as a Usage line that carries only the message.
 */
#include "program/cmdline.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "pc/numbers.h"
#include "editor/editor.h"
#include "platform/localetext.h"

namespace core {

std::string Shown(std::string_view word) { return platform::ShownInMessage(word); }


namespace {

// The braces fill CommandLine by position (action, file, error, read options), so a member
// inserted among the first ones shifts these values. Nothing parsed before the error is kept.
CommandLine Wrong(std::string error) { return {CommandLine::Action::Usage, std::nullopt, std::move(error), {}}; }

// A value of a --read option within low to high, read as the options dialog
// reads numbers but never cut to 16 bits; nothing when it is no such number.
std::optional<std::int16_t> Value(std::string_view text, int low, int high) {
  // The range is checked on the wide number before the cast. Cast first, 65546 would become 10 and
  // pass as a --group. ErrorPos other than 0 marks text that is not wholly a number.
  const pc::LongNumber number = pc::TextToLong(text);
  if (number.ErrorPos != 0 || number.Value < low || number.Value > high) return std::nullopt;
  return static_cast<std::int16_t>(number.Value);
}

// Both bounds are inclusive, and High must fit in 16 bits because Value narrows to that.
struct ReadOption {
  std::string_view Name;
  int Low, High;
};
// TakesValue and TakeValue both search this table. A name added here is accepted at once, but
// TakeValue must also store its value, and counts it among the voice options unless told
// otherwise.
constexpr std::array<ReadOption, 5> ReadOptions = {{{"--from", 1, SeqCapacity},
                                                    {"--group", 1, readback::MaxGroup},
                                                    {"--speed", 1, 255},
                                                    {"--volume", 1, 100},
                                                    {"--runs", 0, SeqCapacity}}};

// The options that go only with some actions, as they were given.
struct Given {
  // The flags record that an option was given, which the stored values cannot show: --from 1
  // leaves the same number as the default start.
  bool Place = false;  // --from, --group
  bool Voice = false;  // --speed, --volume
  bool Runs = false;
  bool Editing = false;  // --speak, --interrupt
};

// The value of a --read option, or of one of the settings --say, --speak
// and --keys, into the line. The error, if any.
std::optional<std::string> TakeValue(CommandLine& line, std::string_view name, std::string_view text, Given& given) {
  // These three share the configuration file's rules: the dashes are cut off, so "--say" looks up
  // the key "say". The pointer is used without a check, so a name added to this condition must
  // also be in the table FindKey searches.
  if (name == "--say" || name == "--speak" || name == "--keys") {
    const SettingKey* key = FindKey(name.substr(2));
    if (!key->Take(text, line.Set))
      return std::string(name) + " must be " + std::string(key->MustBe) + ", not \"" + Shown(text) + "\"";
    // Only --speak is marked. --say goes with every action, and TakeFiles sees --keys from the
    // setting itself.
    given.Editing = given.Editing || name == "--speak";
    return std::nullopt;
  }
  // Relies on TakesValue having accepted the name: the search then finds an entry, and option may
  // be dereferenced below.
  const auto option = std::find_if(ReadOptions.begin(), ReadOptions.end(),
                                   [name](const ReadOption& o) { return o.Name == name; });
  const std::optional<std::int16_t> value = Value(text, option->Low, option->High);
  // A least run of one would be every base said with its count.
  if (name == "--runs" && (!value || *value == 1))
    return "--runs must be 0 (never) or 2 to " + std::to_string(option->High) + ", not \"" + Shown(text) + "\"";
  if (!value)
    return std::string(name) + " must be " + std::to_string(option->Low) + " to " + std::to_string(option->High) +
           ", not \"" + Shown(text) + "\"";
  (name == "--from" || name == "--group" ? given.Place : name == "--runs" ? given.Runs : given.Voice) = true;
  // Each store overwrites, so the last of a repeated option wins: --from 5 --from 9 starts at 9.
  if (name == "--from") line.Read.From = *value;
  if (name == "--group") line.Read.Group = *value;
  // For speed and volume the number served only for the range check; the text is what is stored.
  if (name == "--speed") line.Read.SpeedText = std::string(text);
  if (name == "--volume") line.Read.VolumeText = std::string(text);
  if (name == "--runs") line.Read.Runs = *value;
  return std::nullopt;
}

// Decides whether ParseCommandLine fetches a value for this name. It must accept no name that
// TakeValue cannot handle, since TakeValue does not check again.
bool TakesValue(std::string_view name) {
  return name == "--say" || name == "--speak" || name == "--keys" ||
         std::any_of(ReadOptions.begin(), ReadOptions.end(), [name](const ReadOption& o) { return o.Name == name; });
}

// The words that choose what to do instead of editing: --read, --verify
// FIRST (its value as the next word or after "="), --compare, --resolve.
// The error, if any.
std::optional<std::string> ActionWord(CommandLine& line, std::span<const std::string_view> words, std::size_t& i) {
  using Action = CommandLine::Action;
  const std::string_view word = words[i];
  // Without "=" the find gives npos and substr keeps the whole word, so name differs from word
  // exactly when a value was attached.
  const std::string_view name = word.substr(0, word.find('='));
  // Compare is what remains after the other names, so the caller must pass only the four action
  // words; another one would silently become Compare.
  const Action action = name == "--read"     ? Action::Read
                        : name == "--verify"  ? Action::Verify
                        : name == "--resolve" ? Action::Resolve
                                              : Action::Compare;
  // Only --verify carries a value of its own, so --read=x is refused here instead of being taken
  // as --read.
  if (action != Action::Verify && name != word) return "unknown option \"" + Shown(word) + "\"";
  // Edit, the initial value, stands for no action chosen yet. The same action given twice passes;
  // two different ones do not.
  if (line.Do != Action::Edit && line.Do != action)
    return "--read, --verify, --compare and --resolve go one at a time";
  line.Do = action;
  if (action != Action::Verify) return std::nullopt;
  // Only the first "=" separates: "--verify=a=b" has a name of 8 characters, and the file is what
  // follows from index 9, "a=b". Otherwise the next word is taken whatever it looks like, and
  // advancing the caller's i keeps it from being read again as a file or an option.
  if (name.size() < word.size())
    line.First = std::string(word.substr(name.size() + 1));
  else if (i + 1 < words.size())
    line.First = std::string(words[++i]);
  else
    return "--verify needs the first typing's file";
  // Catches both "--verify=" and an empty word after --verify.
  if (line.First.empty()) return "an empty file name";
  return std::nullopt;
}

// The files named, and the options given, as they go with what is to be
// done. The error, if any.
std::optional<std::string> TakeFiles(CommandLine& line, const std::vector<std::string>& files, const Given& given) {
  using Action = CommandLine::Action;
  // This check comes first so that the one for --runs can take Aloud alone to mean --compare
  // --aloud.
  if (line.Aloud && line.Do != Action::Compare) return "--aloud goes with --compare";
  if (given.Editing && line.Do != Action::Edit && line.Do != Action::Verify)
    return "--speak and --interrupt go with editing";
  if (line.Set.Keys && line.Do != Action::Edit && line.Do != Action::Verify)
    return "--keys goes with the editor and --verify";
  if (given.Runs && line.Do != Action::Read && !line.Aloud) return "--runs goes with --read or --compare --aloud";
  // Speed and volume are let through here, as --resolve speaks the differences without --aloud.
  // --runs has already been refused above.
  if (line.Do == Action::Resolve) {
    if (files.size() != 3) return "--resolve needs three files, FIRST, SECOND and RESULT";
    if (given.Place) return "--from and --group go with --read";
    line.First = files[0];
    line.File = files[1];
    line.Result = files[2];
    return std::nullopt;
  }
  if (line.Do == Action::Compare) {
    if (files.size() != 2) return "--compare needs two files, FIRST and SECOND";
    if (given.Place) return "--from and --group go with --read";
    // A silent comparison has no voice to set, so the voice options are allowed only once --aloud
    // is given.
    if (given.Voice && !line.Aloud) return "--speed and --volume go with --read, --compare --aloud or --resolve";
    line.First = files[0];
    line.File = files[1];
    return std::nullopt;
  }
  // Edit, Verify and Read are left at this point. Only Read insists on a file; for the other two
  // File may stay empty. The first file of Verify was already stored by ActionWord and is not in
  // files.
  if (files.size() > 1) return "one file at a time: \"" + Shown(files[0]) + "\" and \"" + Shown(files[1]) + "\"";
  if (!files.empty()) line.File = files[0];
  if (line.Do == Action::Read && !line.File) return "--read needs the file to read";
  if (line.Do != Action::Read && (given.Place || given.Voice))
    return "--from, --group, --speed and --volume go with --read";
  return std::nullopt;
}

}  // namespace

// Words are judged in order, so "--bogus --help" is an error while "--help --bogus" shows the
// help. Combinations are checked only at the end: "--aloud --help" shows the help too, though
// --aloud without --compare would be refused.
CommandLine ParseCommandLine(std::span<const std::string_view> words) {
  CommandLine line;
  bool options = true;
  Given given;
  std::vector<std::string> files;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view word = words[i];
    // Only the first "--" ends the options; a second one is a file name, because options is false
    // by then.
    if (options && word == "--") {
      options = false;
      continue;
    }
    // A lone "-" has size 1 and falls through to the file names, as does every word after "--".
    if (options && word.size() > 1 && word.front() == '-') {
      if (word == "--help" || word == "-h") return {CommandLine::Action::Help, std::nullopt, {}, {}};
      if (word == "--version") return {CommandLine::Action::Version, std::nullopt, {}, {}};
      const std::string_view name = word.substr(0, word.find('='));
      if (name == "--read" || name == "--verify" || name == "--compare" || name == "--resolve") {
        if (std::optional<std::string> error = ActionWord(line, words, i)) return Wrong(std::move(*error));
        continue;
      }
      if (word == "--aloud") {
        line.Aloud = true;
        continue;
      }
      if (word == "--interrupt") {
        // Both are set in one go: the flag for TakeFiles, and the setting, which thereby counts as
        // given when settings are merged.
        line.Set.Interrupt = given.Editing = true;
        continue;
      }
      // "--aloud=1" and "--interrupt=1" end here as well, since the tests above compare the whole
      // word.
      if (!TakesValue(name)) return Wrong("unknown option \"" + Shown(word) + "\"");
      std::string_view text;
      // "--group=12" and "--group 12" both give the text "12". "--group=" gives an empty text,
      // which is left to TakeValue to judge.
      if (name.size() < word.size()) {
        text = word.substr(name.size() + 1);
      } else if (i + 1 < words.size()) {
        // The next word is the value even if it starts with a dash, so "--group -- FILE" reads
        // "--" as the group size and is refused.
        text = words[++i];
      } else {
        return Wrong(std::string(name) + " needs a value");
      }
      if (std::optional<std::string> error = TakeValue(line, name, text, given)) return Wrong(std::move(*error));
      continue;
    }
    // An empty word is refused after "--" too, so files never holds an empty name.
    if (word.empty()) return Wrong("an empty file name");
    files.emplace_back(word);
  }
  if (std::optional<std::string> error = TakeFiles(line, files, given)) return Wrong(std::move(*error));
  return line;
}

namespace {

// The usage lines both texts begin with.
constexpr std::string_view UsageLines =
    "Usage: nucleopad [--] [FILE]\n"
    "       nucleopad --read [--from N] [--group N] [--speed S] [--volume V] [--] FILE\n"
    "       nucleopad --verify FIRST [--] [FILE]\n"
    "       nucleopad --compare [--aloud [--speed S] [--volume V]] [--] FIRST SECOND\n"
    "       nucleopad --resolve [--speed S] [--volume V] [--] FIRST SECOND RESULT\n"
    "       nucleopad -h | --help | --version\n";

// Every option on a line of its own in --help, in this order.
struct OptionHelp {
  std::string_view Words;
  std::string_view Says;
};
// The ranges and defaults are written out by hand, here and in HelpText. A change to ReadOptions
// or to a default must be repeated in these texts.
constexpr auto OptionHelps = std::to_array<OptionHelp>({
    {"-h, --help", "show this help and exit"},
    {"--version", "show the version and exit"},
    {"--read", "read FILE aloud instead of editing it"},
    {"--from N", "with --read: start at base N (default 1)"},
    {"--group N", "with --read: N bases a group, 1 to 60 (default 10)"},
    {"--speed S", "with --read, --aloud, --resolve: speed 1 to 255 (default 25)"},
    {"--volume V", "with --read, --aloud, --resolve: volume 1 to 100 (default 100)"},
    {"--verify FIRST", "check the bases typed against FIRST as they are typed"},
    {"--compare", "list where FIRST and SECOND differ"},
    {"--aloud", "with --compare: speak the differences"},
    {"--resolve", "settle each difference of FIRST and SECOND into RESULT"},
    {"--runs N", "with --read, --aloud: N or more of a base said as a count (4)"},
    {"--say FORM", "how the bases are said: letters, clear or nato (below)"},
    {"--speak WHAT", "typed bases (the default), all (moves, prompts too) or off"},
    {"--interrupt", "a key typed ends the sound playing and acts at once"},
    {"--keys KEYS", "original (the default) or editing: Insert, Delete, undo ..."},
    {"--", "end of the options: FILE may start with -"},
});

// Pads the options to the longest one. "--verify FIRST" has 14 characters, so descriptions start
// after 2 + 14 + 2 = 18 columns, and "--" gets 14 spaces. As width is the maximum, width + 2 -
// size cannot wrap below zero.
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

// Only the option list is built from the table; the text around it is fixed and wrapped by hand,
// so every line needs its own newline.
std::string HelpText() {
  return std::string(UsageLines) +
         "A full-screen editor for DNA base sequences: every base typed is echoed,\n"
         "shown large and spoken.\n"
         "\n"
         "Options:\n" +
         OptionLines() +
         "\n"
         "FILE is a saved sequence to go on with (SelfForm, PureForm, FASTA, GenBank,\n"
         "EMBL, FASTQ or plain text of bases); its bases are entered after the\n"
         "start-up questions, Ctrl-F at the first prompt after them brings its name\n"
         "back, and a save writes it back in its form. A FILE that does not exist\n"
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
         "back one or all characters of the line entered before (at any prompt).\n"
         "\n"
         "--keys editing adds: Insert or Ctrl-N inserting on and off, Delete or\n"
         "Ctrl-Y and Backspace taking out the base at or before the cursor, Home, End,\n"
         "Page Up and Page Down, Ctrl-G going to a position, Alt-U undoing and Alt-E\n"
         "redoing a change; the save prompt starts with the file's own name (Enter\n"
         "saves back, Esc clears it). --keys original (the default) keeps every key\n"
         "as the original program had it: those keys only tick.\n"
         "\n"
         "--read speaks a saved sequence back, to check it against its source: in\n"
         "groups, each group's first position before its bases. Space pauses and\n"
         "resumes, Left or Backspace goes back to the start of the group (again: the\n"
         "group before), Right skips to the next group, q or Esc stops.\n"
         "\n"
         "Checking a sequence by typing it twice: --verify FIRST edits as usual, and\n"
         "after each base that shows a slip against FIRST (a base changed, missing\n"
         "or extra, two swapped) speaks its position and sounds a falling two-note\n"
         "tone; at the end one line on standard error names each difference and\n"
         "the places made to agree. --compare FIRST SECOND aligns the two as wholes\n"
         "and prints each difference as \"POS1 POS2 BASES1 BASES2\" (\"-\": none,\n"
         "\"_\": a blank, \"\\-\": a cell -), then \"differences: N (B bases)\" or \"the\n"
         "same\"; --aloud speaks each: the position in FIRST, FIRST's bases, SECOND's\n"
         "(keys as for --read; Left and Right go to the previous and next\n"
         "difference). --resolve FIRST SECOND RESULT shows and speaks each\n"
         "difference, asks what the source holds there (bases, or Enter for none;\n"
         "Left: the one before; q or Esc: stop, writing nothing) and writes RESULT,\n"
         "which must not exist, in FIRST's form.\n"
         "\n"
         "How the bases are said: letters (the default: \"ay\", \"see\", \"gee\", \"tee\"),\n"
         "clear (\"ah\", \"see\", \"geh\", \"too\", the other letters by the NATO words,\n"
         "the digits by the figure code words: \"bissotwo\") or nato (\"alfa\",\n"
         "\"charlie\", \"golf\", \"tango\"), as --say FORM gives it, else PLAYMODL_SAY,\n"
         "else the line say = FORM of the configuration file\n"
         "$XDG_CONFIG_HOME/nucleopad/nucleopad.conf (else\n"
         "~/.config/nucleopad/nucleopad.conf), which may also hold keys = KEYS,\n"
         "speak, window, speed and volume (the answers the options offer), ask = no\n"
         "(start without asking them) and interrupt = on.\n"
         "In the babble of other voices as loud\n"
         "as the bases, a model listener takes clear's bases for one another 0.08 to\n"
         "0.09 times as often as the letters at speed 25, 0.14 to 0.17 at 100, 0.32\n"
         "to 0.34 at 200 (nato: 0.26 to 0.44), each base at most 1.16 times as long\n"
         "as its letter (nato: 1.3 to 3 times): a model's figures, not a person's.\n"
         "\n"
         "Exit status: 0 after Esc or Alt-X, or a reading heard to the end or stopped;\n"
         "1 after an emergency save, without a usable terminal, or when --read cannot\n"
         "run the speech program or it fails; 2 for a wrong command line, a FILE that\n"
         "cannot be opened or a configuration file that cannot be read or holds a\n"
         "wrong line; 203 when the memory runs out. --compare: 0 the same, 1 they\n"
         "differ, 2 trouble. --resolve: 0 RESULT written, 1 stopped, 2 trouble.\n"
         "See nucleopad(1).\n";
}

// The version is joined to its neighbours by the compiler, so the macro must expand to a string
// literal.
std::string VersionText() { return "nucleopad " NUCLEOPAD_VERSION "\n"; }

}  // namespace core
