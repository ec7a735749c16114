// The configuration file: what its lines set, and the one line naming the
// file and the line for one that is wrong.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>

#include "program/config.h"

namespace {

using speech::protocol::SpokenForm;

// Checks what the text of a configuration file sets, where the file is looked for and how reading
// it can fail. A table of texts goes through ParseConfig, each with the spoken form and the error
// expected. The other tests go through ConfigPath, which depends on environment variables, and
// ReadConfig, which needs real files, so they put back the variables and delete the folder they
// made.
struct ConfigCase {
  const char* Name;
  std::string Text;
  std::optional<SpokenForm> Say;
  std::string Error;  // after "the.conf:"; empty: the file is right
};

void PrintTo(const ConfigCase& c, std::ostream* os) { *os << c.Name; }

class ConfigText : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(ConfigText, Means) {
  const ConfigCase& c = GetParam();
  const core::ConfigRead read = core::ParseConfig(c.Text, "the.conf");
  // The table leaves out the file name; it is put in front only when an error is expected, as a
  // right file gives an empty string.
  EXPECT_EQ(read.Error, c.Error.empty() ? "" : "the.conf:" + c.Error);
  EXPECT_EQ(read.Read.Say, c.Say);
}

const std::string LongLine(5000, ' ');

INSTANTIATE_TEST_SUITE_P(
    Files, ConfigText,
    ::testing::Values(
        ConfigCase{"Empty", "", std::nullopt, ""},
        ConfigCase{"CommentsAndBlankLines", "# how bases are said\n\n  \t\n   # say = nato\n", std::nullopt, ""},
        ConfigCase{"Say", "say = clear\n", SpokenForm::Clear, ""},
        ConfigCase{"NoBlanksNoLastNewline", "say=nato", SpokenForm::Nato, ""},
        ConfigCase{"BlanksAndCarriageReturns", "\t say \t=\t letters \r\n", SpokenForm::Letters, ""},
        ConfigCase{"TheLastWins", "say = nato\nsay = clear\n", SpokenForm::Clear, ""},
        // Left aside with a warning (see settings_test.cpp).
        ConfigCase{"UnknownKey", "# mine\nsay = clear\ncolour = red\n", SpokenForm::Clear, ""},
        ConfigCase{"KeysAreSmall", "Say = clear\n", std::nullopt, ""},
        ConfigCase{"UnknownForm", "\nsay = loud\n", std::nullopt,
                   "2: say must be letters, clear or nato, not \"loud\""},
        ConfigCase{"NoValue", "say =\n", std::nullopt, "1: say must be letters, clear or nato, not \"\""},
        ConfigCase{"NoEqualsSign", "say clear\n", std::nullopt, "1: not key = value: \"say clear\""},
        ConfigCase{"ControlCharactersShown", "say = \x1b[2J\n", std::nullopt,
                   "1: say must be letters, clear or nato, not \"\\x1B[2J\""},
        ConfigCase{"ALineTooLong", "say = clear\n" + LongLine + "\n", std::nullopt, "2: the line is too long"}),
    [](const ::testing::TestParamInfo<ConfigCase>& param) { return std::string(param.param.Name); });

// An environment variable as it was, back once the test is over.
class KeptVariable {
 public:
  explicit KeptVariable(const char* name) : name_(name) {
    // The value is copied, since a later setenv may overwrite what getenv points to. An unset
    // variable leaves value_ empty, which differs from one set to an empty string.
    if (const char* value = std::getenv(name)) value_ = value;
  }
  ~KeptVariable() { value_ ? ::setenv(name_, value_->c_str(), 1) : ::unsetenv(name_); }
  // A copy would restore the variable a second time, at the end of its own life.
  KeptVariable(const KeptVariable&) = delete;
  KeptVariable& operator=(const KeptVariable&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive the object; the callers pass literals.
  const char* name_;
  std::optional<std::string> value_;
};

TEST(ConfigFile, FoundByXdgConfigHomeElseHome) {
  const KeptVariable config("XDG_CONFIG_HOME"), home("HOME");
  ::setenv("XDG_CONFIG_HOME", "/x/config", 1);
  ::setenv("HOME", "/x/home", 1);
  EXPECT_EQ(core::ConfigPath(), "/x/config/nucleopad/nucleopad.conf");
  ::setenv("XDG_CONFIG_HOME", "relative", 1);  // not a base folder: left aside
  EXPECT_EQ(core::ConfigPath(), "/x/home/.config/nucleopad/nucleopad.conf");
  ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(core::ConfigPath(), "/x/home/.config/nucleopad/nucleopad.conf");
  ::unsetenv("HOME");
  EXPECT_EQ(core::ConfigPath(), "");
}

TEST(ConfigFile, MissingIsNoSettingsAndAFolderCannotBeRead) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("nucleopad-config-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "folder.conf");
  // The unnamed stream is closed at the end of this statement, so the text is in the file before
  // ReadConfig opens it.
  std::ofstream(dir / "nucleopad.conf") << "say = nato\n";
  EXPECT_EQ(core::ReadConfig((dir / "missing.conf").string()).Error, "");
  EXPECT_EQ(core::ReadConfig((dir / "folder.conf").string()).Error,
            (dir / "folder.conf").string() + ": Is a directory");
  EXPECT_EQ(core::ReadConfig((dir / "nucleopad.conf").string()).Read.Say, SpokenForm::Nato);
  std::filesystem::remove_all(dir);
}

}  // namespace
