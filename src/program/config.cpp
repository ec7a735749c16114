// Reading the configuration file, line by line as its pieces come.
#include "program/config.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include "commands/dialogs/options.h"
#include "commands/panel/speech.h"
#include "editor/editor.h"
#include "pc/numbers.h"
#include "platform/fileio.h"
#include "platform/process.h"
#include "program/cmdline.h"

namespace core {

namespace {

// Longer than any line a person writes; a file of no lines at all (a
// device, say) is refused at this length rather than read on.
constexpr std::size_t MostLineBytes = 4096;

// Returns a view into text, valid only as long as text is. Dropping "\r" lets files with CRLF line
// ends read like others; text of blanks alone gives an empty view.
std::string_view Trimmed(std::string_view text) {
  const std::size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string_view::npos) return {};
  return text.substr(begin, text.find_last_not_of(" \t\r") - begin + 1);
}

// A value that is a name, in small letters, to compare with the names a key takes.
std::string Small(std::string_view name) {
  std::string small(name);
  // Only A to Z change, whatever the locale; bytes of UTF-8 characters pass untouched.
  for (char& c : small)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return small;
}

// A name among the names a key takes, without regard to case.
template <typename T, std::size_t N>
std::optional<T> Named(std::string_view value, const std::array<std::pair<std::string_view, T>, N>& names) {
  // Only the value is folded, so names in the tables must themselves be in small letters or they
  // would never match.
  const std::string small = Small(value);
  for (const auto& [name, meaning] : names)
    if (name == small) return meaning;
  return std::nullopt;
}

constexpr std::array<std::pair<std::string_view, Speaking>, 3> SpeakingNames = {
    {{"typed", Speaking::Typed}, {"all", Speaking::All}, {"off", Speaking::Off}}};
constexpr std::array<std::pair<std::string_view, bool>, 2> YesNo = {{{"yes", true}, {"no", false}}};
constexpr std::array<std::pair<std::string_view, bool>, 2> OnOff = {{{"on", true}, {"off", false}}};
constexpr std::array<std::pair<std::string_view, KeySet>, 2> KeySetNames = {
    {{"original", KeySet::Original}, {"editing", KeySet::Editing}}};

// An option text the options dialog would take: as many characters as it
// keeps, read as it reads numbers but never cut to 16 bits, within low to
// high. Kept as written.
bool TakeOptionText(std::string_view value, int low, int high, std::optional<std::string>& into) {
  // On refusal, into keeps what it held, unlike the named settings, which Take leaves empty after
  // a wrong value.
  const pc::LongNumber number = pc::TextToLong(value);
  if (value.size() > OptionTextCapacity || number.ErrorPos != 0 || number.Value < low || number.Value > high)
    return false;
  into = std::string(value);
  return true;
}

// One table serves the configuration file, the environment and the command line. Each Take stores
// the value and tells whether it was valid; MustBe completes the message "NAME must be ...", so it
// has to agree with what Take accepts.
constexpr auto Keys = std::to_array<SettingKey>({
    {"say", "letters, clear or nato",
     [](std::string_view v, Settings& s) { return (s.Say = speech::protocol::FormNamed(Small(v))).has_value(); }},
    {"speak", "typed, all or off", [](std::string_view v, Settings& s) { return (s.Speak = Named(v, SpeakingNames)).has_value(); }},
    {"window", "1 to 60", [](std::string_view v, Settings& s) { return TakeOptionText(v, 1, 60, s.Window); }},
    {"speed", "1 to 255", [](std::string_view v, Settings& s) { return TakeOptionText(v, 1, 255, s.Speed); }},
    {"volume", "1 to 100", [](std::string_view v, Settings& s) { return TakeOptionText(v, 1, 100, s.Volume); }},
    {"ask", "yes or no", [](std::string_view v, Settings& s) { return (s.Ask = Named(v, YesNo)).has_value(); }},
    {"interrupt", "on or off",
     [](std::string_view v, Settings& s) { return (s.Interrupt = Named(v, OnOff)).has_value(); }},
    {"keys", "original or editing", [](std::string_view v, Settings& s) { return (s.Keys = Named(v, KeySetNames)).has_value(); }},
});

// Collects pieces into lines, as a piece may end in the middle of one, and applies each line when
// its newline comes. It holds the path by reference, so the string must outlive the reader.
class Reader {
 public:
  explicit Reader(const std::string& path) : path_(path) {}

  // False once the file has proved wrong.
  bool Take(std::string_view piece) {
    for (char c : piece) {
      if (c != '\n') {
        // A line of exactly 4096 bytes still passes; the next byte that is not a newline fails.
        if (line_.size() == MostLineBytes) return Fail("the line is too long");
        line_ += c;
        continue;
      }
      if (!Line()) return false;
    }
    return true;
  }

  ConfigRead Finish() {
    // The last line may lack its newline and is read here. After a failure the bad line is still
    // in line_, and the check on Error keeps it from being read again.
    if (result_.Error.empty() && !line_.empty()) Line();
    return result_;
  }

  // Settings from the lines read before the failure are dropped, so half a file is never applied.
  void FailToRead(int error) {
    result_.Read = {};
    result_.Warnings.clear();
    result_.Error = Shown(path_) + ": " + platform::ReadFailure(error);
  }

 private:
  bool Line() {
    const std::string_view line = Trimmed(line_);
    // "#" opens a comment only as the first character that is not blank; later in a line it is
    // part of the value.
    if (!line.empty() && line.front() != '#' && !Setting(line)) return false;
    line_.clear();
    ++number_;
    return true;
  }

  bool Setting(std::string_view line) {
    // The first "=" separates, so a value may contain others.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return Fail("not key = value: \"" + Shown(line) + "\"");
    const std::string_view key = Trimmed(line.substr(0, equals));
    const std::string_view value = Trimmed(line.substr(equals + 1));
    const SettingKey* known = FindKey(key);
    // An unknown key only warns and reading goes on, whereas a wrong value for a known key fails
    // the whole file.
    if (known == nullptr) {
      result_.Warnings.push_back(Where() + "unknown key \"" + Shown(key) + "\", left aside");
      return true;
    }
    // A key given twice takes its later value.
    if (!known->Take(value, result_.Read))
      return Fail(std::string(known->Name) + " must be " + std::string(known->MustBe) + ", not \"" + Shown(value) + "\"");
    return true;
  }

  std::string Where() const { return Shown(path_) + ":" + std::to_string(number_) + ": "; }

  // Leaves the error as the only result. Returning false lets callers pass the failure straight up
  // to Take.
  bool Fail(const std::string& why) {
    result_.Read = {};
    result_.Warnings.clear();
    result_.Error = Where() + why;
    return false;
  }

  const std::string& path_;
  std::string line_;
  int number_ = 1;  // the line being read
  ConfigRead result_;
};

}  // namespace

// Keys match exactly, case included: "Speak = all" is an unknown key, while "speak = ALL" is
// accepted. The pointer leads into a constant table and stays valid.
const SettingKey* FindKey(std::string_view name) {
  const auto key = std::find_if(Keys.begin(), Keys.end(), [name](const SettingKey& k) { return k.Name == name; });
  return key == Keys.end() ? nullptr : &*key;
}

// Goes key by key: speed 40 over speed 25 and volume 80 gives 40 and 80. The test is whether a
// value is present, so a given "no" or "off" also wins. A new setting needs its own line here, or
// the one in over is lost.
Settings Merged(const Settings& over, const Settings& under) {
  Settings merged = under;
  auto take = [](auto& into, const auto& given) {
    if (given) into = given;
  };
  take(merged.Say, over.Say);
  take(merged.Speak, over.Speak);
  take(merged.Window, over.Window);
  take(merged.Speed, over.Speed);
  take(merged.Volume, over.Volume);
  take(merged.Ask, over.Ask);
  take(merged.Interrupt, over.Interrupt);
  take(merged.Keys, over.Keys);
  return merged;
}

// An empty variable counts as unset. error is written only for a wrong value, so the caller should
// pass it in empty.
Settings FromEnvironment(std::string& error) {
  namespace forms = speech::protocol;
  Settings settings;
  const char* asked = std::getenv(forms::FormVariable);
  if (asked == nullptr || *asked == '\0') return settings;
  const SettingKey& say = *FindKey("say");
  if (!say.Take(asked, settings))
    error = std::string(forms::FormVariable) + " must be " + std::string(say.MustBe) + ", not \"" + Shown(asked) + "\"";
  return settings;
}

// Puts the settings into state shared by the whole program. Whatever is absent goes to its
// default, so this wants the merged settings, not one source at a time.
void UseSettings(const Settings& settings) {
  namespace forms = speech::protocol;
  const forms::SpokenForm form = settings.Say.value_or(forms::SpokenForm::Letters);
  platform::SetChildVariable(forms::FormVariable, std::string(forms::FormName(form)));
  const Speaking speaking = settings.Speak.value_or(Speaking::Typed);
  panel::SpeakAll = speaking == Speaking::All;
  panel::Interrupt = settings.Interrupt.value_or(false);
  // A fresh object supplies the built-in answers, so an absent setting does not pick up what an
  // earlier call left in Defaults.
  const dialogs::OptionDefaults original;
  dialogs::OptionDefaults& defaults = dialogs::Defaults;
  // Assigned as one character: GCC 12 misreads the literal form as an overlapping copy.
  defaults.Speak.assign(1, speaking == Speaking::Off ? 'Q' : 'Y');
  defaults.Width = settings.Window.value_or(original.Width);
  defaults.Speed = settings.Speed.value_or(original.Speed);
  defaults.Volume = settings.Volume.value_or(original.Volume);
  dialogs::AskAtStart = settings.Ask.value_or(true);
  // An empty optional compares unequal to Editing, so no setting means the original keys.
  EditingKeys = settings.Keys == KeySet::Editing;
}

std::string ConfigPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative or empty XDG_CONFIG_HOME is passed over in favour of HOME. With neither usable the
  // path is empty.
  if (config != nullptr && config[0] == '/') return std::string(config) + "/nucleopad/nucleopad.conf";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return std::string(home) + "/.config/nucleopad/nucleopad.conf";
  return {};
}

ConfigRead ReadConfig(const std::string& path) {
  Reader reader(path);
  const int error = platform::ReadFileInPieces(path, [&reader](std::string_view piece) { return reader.Take(piece); });
  // A file that does not exist gives no settings and no error; other failures are reported.
  if (error == ENOENT) return {};
  if (error != 0) reader.FailToRead(error);
  return reader.Finish();
}

ConfigRead ParseConfig(std::string_view text, const std::string& path) {
  Reader reader(path);
  // The result can be ignored, because Finish returns the error that Take recorded. The path
  // serves only for messages.
  reader.Take(text);
  return reader.Finish();
}

}  // namespace core
