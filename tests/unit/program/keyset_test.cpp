// The keys the editor takes: --keys on the command line, else keys = in the
// configuration file, else the original keys.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "program/cmdline.h"
#include "program/config.h"

namespace {

using core::KeySet;

// Checks how the key set is chosen, first from command line words through ParseCommandLine, then
// from configuration text through ParseConfig. In both, no value given leaves the setting empty
// instead of naming a default, so "not given" can be told from "original". The order of precedence
// between the two sources is not exercised here.
struct KeysCase {
  const char* Name;
  std::vector<std::string_view> Words;
  std::optional<KeySet> Keys;
  std::string Error;  // empty: the words are right
};

void PrintTo(const KeysCase& c, std::ostream* os) { *os << c.Name; }

class KeysLine : public ::testing::TestWithParam<KeysCase> {};

TEST_P(KeysLine, Means) {
  const KeysCase& c = GetParam();
  const core::CommandLine line = core::ParseCommandLine(c.Words);
  EXPECT_EQ(line.Error, c.Error);
  EXPECT_EQ(line.Set.Keys, c.Keys);
}

// The option may stand before, between or after file names, with its value as the next word or
// after an equals sign. When the words are refused no key set is expected, even where the value
// itself is valid, as with --read and editing.
INSTANTIATE_TEST_SUITE_P(
    Words, KeysLine,
    ::testing::Values(KeysCase{"NotGiven", {"seq.txt"}, std::nullopt, ""},
                      KeysCase{"Editing", {"--keys", "editing", "seq.txt"}, KeySet::Editing, ""},
                      KeysCase{"OriginalAfterEquals", {"--keys=original"}, KeySet::Original, ""},
                      KeysCase{"WithVerify", {"--verify", "a.txt", "--keys", "editing", "b.txt"}, KeySet::Editing, ""},
                      KeysCase{"TheLastWins", {"--keys", "editing", "--keys", "original"}, KeySet::Original, ""},
                      KeysCase{"UnknownSet", {"--keys", "nano"}, std::nullopt,
                               "--keys must be original or editing, not \"nano\""},
                      KeysCase{"Missing", {"--keys"}, std::nullopt, "--keys needs a value"},
                      KeysCase{"NotWithRead", {"--read", "--keys", "editing", "a.txt"}, std::nullopt,
                               "--keys goes with the editor and --verify"},
                      KeysCase{"NotWithCompare", {"--compare", "--keys=editing", "a.txt", "b.txt"}, std::nullopt,
                               "--keys goes with the editor and --verify"}),
    [](const ::testing::TestParamInfo<KeysCase>& param) { return std::string(param.param.Name); });

TEST(KeysConfig, ReadBesideTheSpokenForm) {
  const core::ConfigRead read = core::ParseConfig("say = clear\nkeys = editing\n", "the.conf");
  EXPECT_EQ(read.Error, "");
  EXPECT_EQ(read.Read.Keys, KeySet::Editing);
  EXPECT_EQ(read.Read.Say, speech::protocol::SpokenForm::Clear);
  EXPECT_EQ(core::ParseConfig("# none\n", "the.conf").Read.Keys, std::nullopt);
  // The later line wins, as on the command line, and needs neither blanks around the equals sign
  // nor a newline at the end.
  EXPECT_EQ(core::ParseConfig("keys = editing\nkeys=original", "the.conf").Read.Keys, KeySet::Original);
  EXPECT_EQ(core::ParseConfig("\nkeys = Editing\n", "the.conf").Read.Keys, KeySet::Editing);  // names in any case
  EXPECT_EQ(core::ParseConfig("\nkeys = nano\n", "the.conf").Error,
            "the.conf:2: keys must be original or editing, not \"nano\"");
}

}  // namespace
