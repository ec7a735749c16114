// The switches as the editor sends them, and the number rules of its options dialog.
#include "speech/programs/switches.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace speech::programs {
namespace {

// One row of the number table: a text as typed and what ReadNumber must give for it, where nullopt
// means refused, which is not the same as a value of 0.
struct NumberCase {
  std::string_view Text;
  // The value after wrapping to 16 bits: 65636 is 65536 + 100, so 100 is expected, and 32768 sets
  // the top bit, so it becomes -32768.
  std::optional<std::int16_t> Value;
};

// Two limits apply in turn. The number must first fit in 32 signed bits, or it is refused; only
// then are its low 16 bits kept. So 2147483647 ($7FFFFFFF) gives $FFFF, read as -1, while
// 2147483648 gives nothing.
TEST(ReadNumber, FollowsTheDialogsRules) {
  const std::vector<NumberCase> cases = {
      {"25", 25},
      {"   7", 7},            // leading blanks are skipped
      {"+50", 50},
      {"-5", -5},
      {"$32", 0x32},
      {"$ff", 255},           // hexadecimal in either case
      {"$FF", 255},
      {"-$10", -16},
      {"0", 0},
      {"65537", 1},           // the low 16 bits...
      {"65636", 100},
      {"32768", -32768},      // ...taken as signed
      {"$FFFF", -1},
      {"2147483647", -1},     // the largest 32-bit value still reads
      {"-2147483648", 0},
      {"2147483648", std::nullopt},
      {"$80000000", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"+", std::nullopt},
      {"$", std::nullopt},
      {"-$", std::nullopt},
      {"5 ", std::nullopt},   // digits must run to the end
      {"1x", std::nullopt},
      {"$G", std::nullopt},
      {"++1", std::nullopt},
      {"$-1", std::nullopt},
      {"+ 5", std::nullopt},
      {"1e2", std::nullopt},
      {"\t5", std::nullopt},  // only blanks are skipped
  };
  for (const NumberCase& c : cases) {
    // Optionals are compared whole, so a refusal never equals a 0. The quotes in the message make
    // leading and trailing blanks visible.
    EXPECT_EQ(ReadNumber(c.Text), c.Value) << "\"" << c.Text << "\"";
  }
}

struct SwitchCase {
  // Views only: whatever they point at must outlive the table, as the literals, FullText and
  // LongText do.
  std::vector<std::string_view> Words;
  std::optional<Speak> Expected;  // nothing: refused
};

// Compares field by field. The initializer written as {} between Number and Text in the table is
// not compared, so a difference there goes unnoticed.
bool Same(const Speak& a, const Speak& b) {
  return a.Volume == b.Volume && a.Speed == b.Speed && a.Character == b.Character && a.Number == b.Number &&
         a.Text == b.Text;
}

// Brackets show where each word begins and ends: "/V" and "   50" give [/V][   50], and an empty
// word gives [].
std::string Joined(const std::vector<std::string_view>& words) {
  std::string out;
  for (std::string_view w : words) out += "[" + std::string(w) + "]";
  return out;
}

const std::string FullText(80, 'x');  // as long as a text may be
// One byte past the limit, so the same row that passes with FullText must be refused.
const std::string LongText(81, 'x');

// Ranges are checked on the wrapped number: /R65537 becomes 1 and is taken, while /R65536 becomes
// 0 and is refused just as /R0 is. The byte \x82 must come back as 130, not as a negative char.
TEST(ParseSwitches, ReadsTheFormsTheEditorSends) {
  const std::vector<SwitchCase> cases = {
      {{"/V100", "/R25", "/S", "A"}, Speak{100, 25, 'A'}},
      {{"/V", "50", "/R25", "/S", "A"}, Speak{50, 25, 'A'}},  // a Volume answer of " 50"
      {{"/V50", "/R", "7", "/S", "C"}, Speak{50, 7, 'C'}},
      {{"/V$32", "/R25", "/S", "G"}, Speak{50, 25, 'G'}},
      {{"/V+50", "/R$ff", "/S", "T"}, Speak{50, 255, 'T'}},
      {{"/V100", "/R65537", "/S", "a"}, Speak{100, 1, 'a'}},
      {{"/v1", "/r255", "/s", "*"}, Speak{1, 255, '*'}},
      {{"/S", "$", "/R1", "/V100"}, Speak{100, 1, '$'}},       // any order
      {{"/V100", "/R25", "/S", "/"}, Speak{100, 25, '/'}},     // the character is never a switch
      {{"/V100", "/R25", "/S", "\x82"}, Speak{100, 25, 0x82}},  // é as its code page byte
      {{"/V100", "/R25", "/S", ";"}, Speak{100, 25, ';'}},
      {{"/V", "   50", "/R25", "/S", "A"}, Speak{50, 25, 'A'}},
      {{"/V100", "/R25", "/S", "11"}, Speak{100, 25, '0', 11}},        // a position, read back
      {{"/V100", "/R25", "/S", "10000"}, Speak{100, 25, '0', 10000}},
      {{"/V100", "/R25", "/S", "7"}, Speak{100, 25, '7'}},             // one digit is a character
      // Any other word of more than one byte is words, said as they are.
      {{"/V100", "/R25", "/S", "AB"}, Speak{100, 25, ' ', -1, {}, "AB"}},
      {{"/V100", "/R25", "/S", "save failed"}, Speak{100, 25, ' ', -1, {}, "save failed"}},
      {{"/V100", "/R25", "/S", "123456"}, Speak{100, 25, ' ', -1, {}, "123456"}},
      {{"/V100", "/R25", "/S", "-12"}, Speak{100, 25, ' ', -1, {}, "-12"}},
      {{"/V100", "/R25", "/S", "/V50"}, Speak{100, 25, ' ', -1, {}, "/V50"}},  // never a switch
      {{"/V100", "/R25", "/S", FullText}, Speak{100, 25, ' ', -1, {}, FullText}},

      {{}, std::nullopt},
      {{"/V100", "/R25", "/S", LongText}, std::nullopt},
      {{"/V0", "/R25", "/S", "A"}, std::nullopt},
      {{"/V101", "/R25", "/S", "A"}, std::nullopt},
      {{"/V-1", "/R25", "/S", "A"}, std::nullopt},
      {{"/V$FFFF", "/R25", "/S", "A"}, std::nullopt},
      {{"/V100", "/R0", "/S", "A"}, std::nullopt},
      {{"/V100", "/R256", "/S", "A"}, std::nullopt},
      {{"/V100", "/R65536", "/S", "A"}, std::nullopt},
      {{"/V100", "/R2x", "/S", "A"}, std::nullopt},
      {{"/V", "/R25", "/S", "A"}, std::nullopt},  // /V's value would be "/R25"
      {{"/V100", "/R25", "/V"}, std::nullopt},
      {{"/V100", "/R"}, std::nullopt},
      {{"/R25", "/S", "A"}, std::nullopt},
      {{"/V100", "/S", "A"}, std::nullopt},
      {{"/V100", "/R25"}, std::nullopt},
      {{"/V100", "/R25", "/S"}, std::nullopt},
      {{"/V100", "/R25", "/S", ""}, std::nullopt},
      {{"/V100", "/R25", "/SA"}, std::nullopt},
      {{"/V100", "/R25", "/S", "A", "C"}, std::nullopt},
      {{"/V100", "/R25", "/S", "A", "/S", "C"}, std::nullopt},
      {{"/V100", "/V50", "/R25", "/S", "A"}, std::nullopt},
      {{"/V100", "/R25", "/R26", "/S", "A"}, std::nullopt},
      {{"/X1", "/V100", "/R25", "/S", "A"}, std::nullopt},
      {{"V100", "/R25", "/S", "A"}, std::nullopt},
      {{"/", "/V100", "/R25", "/S", "A"}, std::nullopt},
  };
  for (const SwitchCase& c : cases) {
    const ParsedSwitches parsed = ParseSwitches(c.Words);
    if (c.Expected) {
      // Must stay an ASSERT: the next line dereferences Parsed, which is empty after a refusal. A
      // failure here ends the test, leaving later rows unchecked.
      ASSERT_TRUE(parsed.Parsed) << Joined(c.Words) << ": " << parsed.Error;
      EXPECT_TRUE(Same(*parsed.Parsed, *c.Expected)) << Joined(c.Words);
    } else {
      EXPECT_FALSE(parsed.Parsed) << Joined(c.Words);
      EXPECT_FALSE(parsed.Error.empty()) << Joined(c.Words);
      // A refusal carries its reason as a single line, without a line end of its own.
      EXPECT_EQ(parsed.Error.find('\n'), std::string::npos) << Joined(c.Words);
    }
  }
}

TEST(ParseSwitches, ShowsUnprintableBytesOfABadWordAsHex) {
  // 2 + 81 bytes, so the word is refused for its length. It needs a name of its own because the
  // list below holds only a view of it.
  const std::string word = "\x82\x1b" + LongText;
  const std::vector<std::string_view> words = {"/V100", "/R25", "/S", word};
  const ParsedSwitches parsed = ParseSwitches(words);
  ASSERT_FALSE(parsed.Parsed);
  // The doubled backslashes look for the visible characters \x82\x1B, with hex digits in upper
  // case, not for the raw bytes.
  EXPECT_NE(parsed.Error.find("\\x82\\x1B"), std::string::npos) << parsed.Error;
}

}  // namespace
}  // namespace speech::programs
