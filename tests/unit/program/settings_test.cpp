// The settings kept in the configuration file: what each key takes, names
// in any case, a key left aside with a warning, and the order of the command
// line, the environment and the file; and the options dialog offering the
// file's defaults.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "commands/dialogs/options.h"
#include "commands/panel/speech.h"
#include "editor/editor.h"
#include "harness.h"
#include "program/cmdline.h"
#include "program/config.h"

namespace {

using core::Settings;
using core::Speaking;
using speech::protocol::SpokenForm;

struct KeyCase {
  const char* Name;
  std::string Text;
  Settings Read;
  std::string Error;                  // after "my.conf:"; empty: the file is right
  std::vector<std::string> Warnings;  // each after "my.conf:"
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.Name; }

class ConfigKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ConfigKeys, Read) {
  const KeyCase& c = GetParam();
  const core::ConfigRead read = core::ParseConfig(c.Text, "my.conf");
  EXPECT_EQ(read.Error, c.Error.empty() ? "" : "my.conf:" + c.Error);
  EXPECT_TRUE(read.Read == c.Read);
  std::vector<std::string> warnings;
  for (const std::string& w : c.Warnings) warnings.push_back("my.conf:" + w);
  EXPECT_EQ(read.Warnings, warnings);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConfigKeys,
    ::testing::Values(
        KeyCase{"EveryKey",
                "say = nato\nspeak = all\nwindow = 60\nspeed = 255\nvolume = 1\nask = no\ninterrupt = on\n",
                {.Say = SpokenForm::Nato, .Speak = Speaking::All, .Window = "60", .Speed = "255", .Volume = "1",
                 .Ask = false, .Interrupt = true}},
        KeyCase{"NamesInAnyCase", "say = Clear\nspeak = TYPED\nask = Yes\ninterrupt = Off\n",
                {.Say = SpokenForm::Clear, .Speak = Speaking::Typed, .Ask = true, .Interrupt = false}},
        KeyCase{"SpeechOffAtFirst", "speak = off\n", {.Speak = Speaking::Off}},
        // Numbers as the options dialog takes them, kept as written.
        KeyCase{"NumbersAsTheDialogTakesThem", "window = $3C\nspeed = +40\nvolume = 050\n",
                {.Window = "$3C", .Speed = "+40", .Volume = "050"}},
        KeyCase{"TheLowest", "window = 1\nspeed = 1\n", {.Window = "1", .Speed = "1"}},
        KeyCase{"WindowTooWide", "window = 61\n", {}, "1: window must be 1 to 60, not \"61\""},
        KeyCase{"SpeedZero", "speed = 0\n", {}, "1: speed must be 1 to 255, not \"0\""},
        KeyCase{"VolumeTooLoud", "volume = 101\n", {}, "1: volume must be 1 to 100, not \"101\""},
        // The dialog keeps five characters, and never cuts a number to 16 bits.
        KeyCase{"LongerThanTheDialogKeeps", "speed = 000025\n", {}, "1: speed must be 1 to 255, not \"000025\""},
        KeyCase{"ANumberThatWouldWrap", "window = 65537\n", {}, "1: window must be 1 to 60, not \"65537\""},
        KeyCase{"NotANumber", "volume = loud\n", {}, "1: volume must be 1 to 100, not \"loud\""},
        KeyCase{"SpeakUnknown", "speak = some\n", {}, "1: speak must be typed, all or off, not \"some\""},
        KeyCase{"AskUnknown", "ask = never\n", {}, "1: ask must be yes or no, not \"never\""},
        KeyCase{"InterruptUnknown", "interrupt = yes\n", {}, "1: interrupt must be on or off, not \"yes\""},
        // A later version's key is left aside, with one warning line each;
        // key names are exact.
        KeyCase{"UnknownKeysLeftAside",
                "say = clear\n# keys of a later version\ncolour = red\nWindow = 8\nwindow = 8\n",
                {.Say = SpokenForm::Clear, .Window = "8"},
                "",
                {"3: unknown key \"colour\", left aside", "4: unknown key \"Window\", left aside"}},
        // A bad value is still refused, and then no warning is given.
        KeyCase{"ABadValueAfterAnUnknownKey", "colour = red\nask = maybe\n", {},
                "2: ask must be yes or no, not \"maybe\""}),
    [](const ::testing::TestParamInfo<KeyCase>& param) { return std::string(param.param.Name); });

// The settings the editor ran with, given back when the test is over.
class KeptSettings {
 public:
  KeptSettings() : defaults_(dialogs::Defaults), ask_(dialogs::AskAtStart), all_(panel::SpeakAll),
                   interrupt_(panel::Interrupt) {
    if (const char* say = std::getenv("PLAYMODL_SAY")) say_ = say;
  }
  ~KeptSettings() {
    dialogs::Defaults = defaults_;
    dialogs::AskAtStart = ask_;
    panel::SpeakAll = all_;
    panel::Interrupt = interrupt_;
    say_ ? ::setenv("PLAYMODL_SAY", say_->c_str(), 1) : ::unsetenv("PLAYMODL_SAY");
  }
  KeptSettings(const KeptSettings&) = delete;
  KeptSettings& operator=(const KeptSettings&) = delete;

 private:
  dialogs::OptionDefaults defaults_;
  bool ask_, all_, interrupt_;
  std::optional<std::string> say_;
};

// The settings as main chooses them: the command line over PLAYMODL_SAY
// over the file.
Settings Chosen(std::vector<std::string_view> words, const char* environment, const std::string& file) {
  if (environment) ::setenv("PLAYMODL_SAY", environment, 1);
  else ::unsetenv("PLAYMODL_SAY");
  std::string error;
  const Settings fromEnvironment = core::FromEnvironment(error);
  EXPECT_EQ(error, "");
  const core::CommandLine line = core::ParseCommandLine(words);
  EXPECT_EQ(line.Error, "");
  return core::Merged(line.Set, core::Merged(fromEnvironment, core::ParseConfig(file, "my.conf").Read));
}

TEST(Settings, TheCommandLineOverTheEnvironmentOverTheFile) {
  const KeptSettings kept;
  const std::string file = "say = nato\nspeak = all\ninterrupt = off\n";
  EXPECT_EQ(Chosen({}, nullptr, file).Say, SpokenForm::Nato);
  EXPECT_EQ(Chosen({}, "Clear", file).Say, SpokenForm::Clear);
  EXPECT_EQ(Chosen({"--say", "letters"}, "clear", file).Say, SpokenForm::Letters);
  EXPECT_EQ(Chosen({}, "", file).Say, SpokenForm::Nato);  // set but empty: as not set
  EXPECT_EQ(Chosen({}, nullptr, "").Say, std::nullopt);
  EXPECT_EQ(Chosen({"--speak", "Typed"}, nullptr, file).Speak, Speaking::Typed);
  EXPECT_EQ(Chosen({}, nullptr, file).Speak, Speaking::All);
  EXPECT_EQ(Chosen({"--interrupt"}, nullptr, file).Interrupt, true);
  EXPECT_EQ(Chosen({}, nullptr, file).Interrupt, false);
}

TEST(Settings, AnUnknownFormInTheEnvironmentIsSaid) {
  const KeptSettings kept;
  ::setenv("PLAYMODL_SAY", "loud", 1);
  std::string error;
  core::FromEnvironment(error);
  EXPECT_EQ(error, "PLAYMODL_SAY must be letters, clear or nato, not \"loud\"");
}

struct OptionWordsCase {
  const char* Name;
  std::vector<std::string_view> Words;
  std::string Error;  // empty: the words are right
};

void PrintTo(const OptionWordsCase& c, std::ostream* os) { *os << c.Name; }

class SettingWords : public ::testing::TestWithParam<OptionWordsCase> {};

TEST_P(SettingWords, GoWhereTheyServe) { EXPECT_EQ(core::ParseCommandLine(GetParam().Words).Error, GetParam().Error); }

INSTANTIATE_TEST_SUITE_P(
    Table, SettingWords,
    ::testing::Values(
        OptionWordsCase{"SpeakAllForTheEditor", {"--speak", "all", "seq.txt"}, ""},
        OptionWordsCase{"SpeakAndInterruptWithVerify", {"--verify", "a", "--speak=off", "--interrupt"}, ""},
        OptionWordsCase{"SpeakUnknown", {"--speak", "loud"}, "--speak must be typed, all or off, not \"loud\""},
        OptionWordsCase{"SpeakWithoutAValue", {"--speak"}, "--speak needs a value"},
        OptionWordsCase{"InterruptTakesNoValue", {"--interrupt=on"}, "unknown option \"--interrupt=on\""},
        OptionWordsCase{"SpeakWithRead", {"--read", "--speak", "all", "a"}, "--speak and --interrupt go with editing"},
        OptionWordsCase{"InterruptWithCompare", {"--compare", "--interrupt", "a", "b"},
                        "--speak and --interrupt go with editing"},
        OptionWordsCase{"RunsWithRead", {"--read", "--runs", "0", "a"}, ""},
        OptionWordsCase{"RunsWithCompareAloud", {"--compare", "--aloud", "--runs=10000", "a", "b"}, ""},
        OptionWordsCase{"RunsOfOne", {"--read", "--runs", "1", "a"}, "--runs must be 0 (never) or 2 to 10000, not \"1\""},
        OptionWordsCase{"RunsTooLong", {"--read", "--runs", "10001", "a"}, "--runs must be 0 (never) or 2 to 10000, not \"10001\""},
        OptionWordsCase{"RunsWithTheEditor", {"--runs", "4", "a"}, "--runs goes with --read or --compare --aloud"},
        OptionWordsCase{"RunsWithCompareNotAloud", {"--compare", "--runs", "4", "a", "b"},
                        "--runs goes with --read or --compare --aloud"}),
    [](const ::testing::TestParamInfo<OptionWordsCase>& param) { return std::string(param.param.Name); });

TEST(Settings, RunsAsGiven) {
  EXPECT_EQ(core::ParseCommandLine(std::vector<std::string_view>{"--read", "a"}).Read.Runs, 4);
  EXPECT_EQ(core::ParseCommandLine(std::vector<std::string_view>{"--read", "--runs=$a", "a"}).Read.Runs, 10);
}

// The file's defaults are what the dialog's Default lines name and what
// Enter, and every answer that is not valid, takes.
TEST(Settings, TheDialogOffersTheFilesDefaults) {
  const KeptSettings kept;
  core::UseSettings(core::ParseConfig("speak = off\nwindow = 8\nspeed = +40\nvolume = 50\n", "my.conf").Read);
  harness::Run run;
  harness::RunEditor(run, harness::Answers({"", "61", "", "abc"}));
  EXPECT_EQ(core::SpeakText, "Q");
  EXPECT_EQ(core::LineWidth, 8);
  EXPECT_EQ(core::WidthText, "61");
  EXPECT_EQ(core::SpeedText, "+40");
  EXPECT_EQ(core::VolumeText, "50");
  harness::RunEditor(run, script::Script({harness::Answers({"", "", "", ""}), {script::Alt('o')}}));
  const pc::Cells& screen = run.Backend.Last.Screen;
  EXPECT_EQ(harness::RowText(screen, 9, 55, 24), "Default Speak  =   Q    ");
  EXPECT_EQ(harness::RowText(screen, 10, 55, 24), "Default Window =   8    ");
  EXPECT_EQ(harness::RowText(screen, 11, 55, 24), "Default Speed  = +40    ");
  EXPECT_EQ(harness::RowText(screen, 12, 55, 24), "Default Volume =  50    ");
  // Speech answered on turns it on, whatever the default.
  harness::RunEditor(run, harness::Answers({"x", "", "", ""}));
  EXPECT_EQ(core::SpeakText, "Y");
}

// Without the dialog the editor starts at once with the defaults: the
// first key is a command.
TEST(Settings, AskNoStartsWithTheDefaults) {
  const KeptSettings kept;
  core::UseSettings(core::ParseConfig("ask = no\nwindow = 6\nspeed = 99\n", "my.conf").Read);
  harness::Run run;
  harness::RunEditor(run, script::TypeText("AC"));
  EXPECT_EQ(core::LineWidth, 6);
  EXPECT_EQ(core::SpeakText, "Y");
  EXPECT_EQ(core::SpeedText, "99");
  EXPECT_EQ(core::VolumeText, "100");
  EXPECT_EQ(core::EndPos, 3);
  const auto runs = run.Backend.EventsOf(script::ScriptBackend::EventKind::Run);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].Argv, (std::vector<std::string>{"PLAYMODL", "/V100", "/R99", "/S", "A"}));
  // The window the Sequence window was opened at: its frame's right edge.
  EXPECT_EQ(run.Backend.Last.Screen[2 * 80 + 6 + 8].Char, 187);
}

}  // namespace
